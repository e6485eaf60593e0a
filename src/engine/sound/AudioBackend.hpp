#pragma once
// Where sounds play: the SDL_mixer device or a recording stand-in for tests. Voices are
// numbered; a number is never reused, so a stale channel cannot touch a later sound.

#include "engine/sound/Sound.hpp"
#include "engine/sound/SoundTransform.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace vesk::engine {

class SoundChannel;

using VoiceId = std::uint64_t;

class AudioBackend : public std::enable_shared_from_this<AudioBackend> {
public:
    AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;
    virtual ~AudioBackend() = default;

    // Plays the sound from startMs, `repeats` times in all (0 counts as once); every repeat starts
    // again at startMs. Null when no channel is free. The backend must be held by a shared_ptr.
    [[nodiscard]] std::shared_ptr<SoundChannel> play(std::shared_ptr<const Sound> sound, double startMs = 0,
                                                     int repeats = 1, SoundTransform transform = {});

    // Voice-level operations used by SoundChannel.
    virtual void stopVoice(VoiceId voice) = 0;
    virtual void setVoiceVolume(VoiceId voice, double volume) = 0;
    // Playhead within the sound in milliseconds; nullopt once the voice has ended or stopped.
    [[nodiscard]] virtual std::optional<double> voicePosition(VoiceId voice) const = 0;

protected:
    virtual std::optional<VoiceId> startVoice(std::shared_ptr<const Sound> sound, double startMs, int repeats,
                                              double volume) = 0;
};

} // namespace vesk::engine
