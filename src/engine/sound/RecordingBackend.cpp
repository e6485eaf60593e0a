/*
 * Simulates playback on a manual clock and logs what happens to each voice. startVoice puts a
 * voice in voices_, and it stays there until stopVoice or advance removes it, so being in the map
 * means sounding. Position and end are computed from the elapsed time and the sound's length.
 */
#include "engine/sound/RecordingBackend.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::engine {

std::optional<VoiceId> RecordingBackend::startVoice(std::shared_ptr<const Sound> sound, double startMs,
                                                    int repeats, double volume)
{
    // A refused voice uses up no number and leaves no log entry.
    if (static_cast<int>(voices_.size()) >= channels_) {
        return std::nullopt;
    }
    const VoiceId id = next_++;
    const auto start = Sound::msOfFrames(sound->frameAt(startMs));
    const auto& p = voices_.emplace(id, Playing{std::move(sound), start, repeats, volume}).first->second;
    record(Kind::Play, id, p);
    // A start at the end of the sound, or zero repeats, logs Play and End at the same time. The
    // caller still gets a number, but it has no position.
    if (totalOf(p) <= 0) {
        record(Kind::End, id, p);
        voices_.erase(id);
    }
    return id;
}

void RecordingBackend::advance(double ms)
{
    // The clock moves before voices end, so End carries the time after the whole advance: a 100 ms
    // sound under a first advance(250) is logged as ending at 250.
    now_ += std::max(0.0, ms);
    for (auto it = voices_.begin(); it != voices_.end();) {
        it->second.elapsed += std::max(0.0, ms);
        if (it->second.elapsed >= totalOf(it->second)) {
            record(Kind::End, it->first, it->second);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<RecordingBackend::Voice> RecordingBackend::activeVoices() const
{
    std::vector<Voice> out;
    for (const auto& [id, p] : voices_) {
        out.push_back({id, p.sound->name(), p.volume, positionOf(p)});
    }
    return out;
}

void RecordingBackend::stopVoice(VoiceId voice)
{
    if (const auto it = voices_.find(voice); it != voices_.end()) {
        record(Kind::Stop, voice, it->second);
        voices_.erase(it);
    }
}

void RecordingBackend::setVoiceVolume(VoiceId voice, double volume)
{
    if (const auto it = voices_.find(voice); it != voices_.end()) {
        it->second.volume = volume;
        record(Kind::Volume, voice, it->second);
    }
}

std::optional<double> RecordingBackend::voicePosition(VoiceId voice) const
{
    if (const auto it = voices_.find(voice); it != voices_.end()) {
        return positionOf(it->second);
    }
    return std::nullopt;
}

// A repeat restarts at startMs, not at 0. With length 1000, start 400 and 1500 elapsed, the
// segment is 600, the remainder 300 and the position 700.
double RecordingBackend::positionOf(const Playing& p)
{
    const double segment = p.sound->length() - p.startMs;
    if (segment <= 0) {
        return p.sound->length();
    }
    return p.startMs + std::fmod(p.elapsed, segment);
}

double RecordingBackend::totalOf(const Playing& p)
{
    return (p.sound->length() - p.startMs) * p.repeats;
}

void RecordingBackend::record(Kind kind, VoiceId voice, const Playing& p)
{
    log_.push_back({kind, voice, p.sound->name(), now_, p.volume, p.startMs, p.repeats});
}

} // namespace vesk::engine
