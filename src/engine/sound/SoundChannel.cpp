/*
 * Starts voices on an audio backend and wraps each in a channel that controls it. The channel
 * holds only a weak reference to the backend, so it can outlive it: position() then answers with
 * the sound's length, playing() with false, and volume changes are merely stored. Once stop() has
 * run, the channel answers from its own fields.
 */
#include "engine/sound/SoundChannel.hpp"

#include <algorithm>
#include <utility>

namespace vesk::engine {

std::shared_ptr<SoundChannel> AudioBackend::play(std::shared_ptr<const Sound> sound, double startMs,
                                                 int repeats, SoundTransform transform)
{
    transform.volume = std::clamp(transform.volume, 0.0, 1.0);
    const auto voice = startVoice(sound, std::max(0.0, startMs), std::max(1, repeats), transform.volume);
    if (!voice) {
        return nullptr;
    }
    // The backend must itself be owned by a shared_ptr; otherwise weak_from_this() is empty and
    // the channel acts as if the backend were gone.
    return std::make_shared<SoundChannel>(weak_from_this(), *voice, std::move(sound), transform);
}

SoundChannel::SoundChannel(std::weak_ptr<AudioBackend> backend, VoiceId voice,
                           std::shared_ptr<const Sound> sound, SoundTransform transform)
    : backend_(std::move(backend)), voice_(voice), sound_(std::move(sound)), transform_(transform)
{
}

void SoundChannel::setSoundTransform(const SoundTransform& transform)
{
    transform_.volume = std::clamp(transform.volume, 0.0, 1.0);
    if (auto backend = backend_.lock(); backend && !stopped_) {
        backend->setVoiceVolume(voice_, transform_.volume);
    }
}

double SoundChannel::position() const
{
    if (stopped_) {
        return stoppedAt_;
    }
    if (auto backend = backend_.lock()) {
        if (const auto pos = backend->voicePosition(voice_)) {
            return *pos;
        }
    }
    return sound_->length();
}

bool SoundChannel::playing() const
{
    if (stopped_) {
        return false;
    }
    const auto backend = backend_.lock();
    return backend && backend->voicePosition(voice_).has_value();
}

void SoundChannel::stop()
{
    if (stopped_) {
        return;
    }
    // Read before stopped_ is set, because position() would then return stoppedAt_, still 0. A
    // voice that has already ended gives the sound's length here.
    stoppedAt_ = position();
    stopped_ = true;
    if (auto backend = backend_.lock()) {
        backend->stopVoice(voice_);
    }
}

} // namespace vesk::engine
