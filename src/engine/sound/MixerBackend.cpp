/*
 * Plays sounds through SDL_mixer, with slot i holding the state of mixer channel i. startVoice
 * opens the device on first use, takes the first idle channel and points a chunk straight at the
 * sound's samples, without copying them. An effect on the channel counts the mixed bytes on the
 * audio thread, and voicePosition turns that count into a playhead. The other calls find their
 * channel through channelOf, which ignores voices that have ended.
 */
#include "engine/sound/MixerBackend.hpp"

#include "engine/app/Error.hpp"
#include "engine/sound/detail/AudioSession.hpp"
#include "engine/sound/detail/MixerLibrary.hpp"

#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>

namespace vesk::engine {

// Slots are held by pointer so that their addresses stay fixed: SDL_mixer keeps pointers to chunk
// and mixedBytes while a channel plays. The sound member keeps alive the samples that chunk points
// into.
struct MixerBackend::Slot {
    std::atomic<std::uint64_t> mixedBytes{0};
    VoiceId voice = 0;
    std::shared_ptr<const Sound> sound;
    Mix_Chunk chunk{};
    double startMs = 0;
    std::size_t segmentFrames = 0;
};

namespace {

// Runs on the audio thread and leaves the stream untouched. The counter is atomic because
// voicePosition reads it from another thread.
void countMixedBytes(int /*channel*/, void* /*stream*/, int len, void* udata)
{
    static_cast<std::atomic<std::uint64_t>*>(udata)->fetch_add(static_cast<std::uint64_t>(len));
}

// Rounds to the nearest mixer step: with a maximum of 128, a volume of 0.5 gives 64.
int toMixerVolume(double volume)
{
    return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
}

} // namespace

MixerBackend::MixerBackend(int channels)
{
    for (int i = 0; i < std::max(1, channels); ++i) {
        slots_.push_back(std::make_unique<Slot>());
    }
}

MixerBackend::~MixerBackend()
{
    if (session_) {
        // slots_ is declared after session_ and so is destroyed first. Channels must be silent by
        // then, or the audio thread would read freed chunks and counters.
        detail::mixer().haltChannel(-1);
    }
}

bool MixerBackend::open()
{
    if (session_) {
        return true;
    }
    // A failed attempt is remembered, so later sounds neither retry the device nor repeat the
    // message.
    if (!openFailure_.empty()) {
        return false;
    }
    try {
        session_ = std::make_unique<detail::AudioSession>();
    } catch (const Error& e) {
        // Silent from here on, as without a backend.
        openFailure_ = e.what();
        std::fprintf(stderr, "no sound: %s\n", openFailure_.c_str());
        return false;
    }
    detail::mixer().allocateChannels(channelCount());
    return true;
}

std::optional<VoiceId> MixerBackend::startVoice(std::shared_ptr<const Sound> sound, double startMs,
                                                int repeats, double volume)
{
    if (!open()) {
        return std::nullopt;
    }
    const detail::MixerLibrary& mix = detail::mixer();
    int channel = -1;
    for (int i = 0; i < channelCount(); ++i) {
        if (mix.playing(i) == 0) {
            channel = i;
            break;
        }
    }
    if (channel < 0) {
        return std::nullopt;
    }
    Slot& slot = *slots_[static_cast<std::size_t>(channel)];
    const std::size_t first = sound->frameAt(startMs);
    slot.voice = next_++;
    // The start is taken back from the whole frame, so reported positions match the samples
    // actually played.
    slot.startMs = Sound::msOfFrames(first);
    slot.segmentFrames = sound->frameCount() - first;
    slot.sound = std::move(sound);
    if (slot.segmentFrames == 0) {
        return slot.voice; // nothing to play: the voice has already ended
    }
    slot.chunk = Mix_Chunk{};
    // The cast to bytes comes before the offset, so first is scaled by the frame size. Mix_Chunk
    // wants a non-const pointer, though the samples are only read.
    slot.chunk.abuf = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(slot.sound->samples().data())) +
                      first * Sound::kFrameBytes;
    slot.chunk.alen = static_cast<Uint32>(slot.segmentFrames * Sound::kFrameBytes);
    slot.chunk.volume = MIX_MAX_VOLUME;
    slot.mixedBytes = 0;
    mix.volume(channel, toMixerVolume(volume));
    // A counter left on the channel would add the same bytes a second time.
    mix.unregisterAllEffects(channel);
    mix.registerEffect(channel, countMixedBytes, nullptr, &slot.mixedBytes);
    // SDL_mixer counts extra loops, so 3 repeats pass 2. As -1 means looping forever, repeats must
    // be at least 1 here.
    if (mix.playChannel(channel, &slot.chunk, repeats - 1) < 0) {
        mix.unregisterAllEffects(channel);
        throw Error(std::string("Can't play sound: ") + slot.sound->name() + ": " + Mix_GetError());
    }
    return slot.voice;
}

int MixerBackend::channelOf(VoiceId voice) const
{
    if (!session_) {
        return -1; // nothing was played yet
    }
    for (int i = 0; i < channelCount(); ++i) {
        if (slots_[static_cast<std::size_t>(i)]->voice == voice) {
            // A slot keeps its voice number after the sound ends, until the channel is reused, so
            // a match alone does not mean it is playing.
            return detail::mixer().playing(i) != 0 ? i : -1;
        }
    }
    return -1;
}

void MixerBackend::stopVoice(VoiceId voice)
{
    if (const int channel = channelOf(voice); channel >= 0) {
        detail::mixer().haltChannel(channel);
    }
}

void MixerBackend::setVoiceVolume(VoiceId voice, double volume)
{
    if (const int channel = channelOf(voice); channel >= 0) {
        detail::mixer().volume(channel, toMixerVolume(volume));
    }
}

std::optional<double> MixerBackend::voicePosition(VoiceId voice) const
{
    const int channel = channelOf(voice);
    if (channel < 0) {
        return std::nullopt;
    }
    const Slot& slot = *slots_[static_cast<std::size_t>(channel)];
    const std::uint64_t frames = slot.mixedBytes.load() / Sound::kFrameBytes;
    // The remainder folds repeats back into the segment. Starting at 500 ms with a segment of
    // 44100 frames, 66150 mixed frames leave 22050, which gives 1000 ms. The divisor is not zero,
    // because startVoice plays no empty segment.
    return slot.startMs + Sound::msOfFrames(static_cast<std::size_t>(frames % slot.segmentFrames));
}

std::optional<int> MixerBackend::mixerVolume(VoiceId voice) const
{
    const int channel = channelOf(voice);
    if (channel < 0) {
        return std::nullopt;
    }
    // A volume of -1 asks SDL_mixer for the current value without changing it.
    return detail::mixer().volume(channel, -1);
}

} // namespace vesk::engine
