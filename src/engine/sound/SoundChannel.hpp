#pragma once
// One play of a sound: its volume can change while it plays, its playhead can be read, and it
// can be stopped. After the end or a stop it keeps answering with its last position.

#include "engine/sound/AudioBackend.hpp"

#include <memory>

namespace vesk::engine {

class SoundChannel {
public:
    SoundChannel(std::weak_ptr<AudioBackend> backend, VoiceId voice, std::shared_ptr<const Sound> sound,
                 SoundTransform transform);

    [[nodiscard]] const SoundTransform& soundTransform() const { return transform_; }
    void setSoundTransform(const SoundTransform& transform);
    // Position in milliseconds within the sound; the sound's length once it has played out.
    [[nodiscard]] double position() const;
    [[nodiscard]] bool playing() const;
    [[nodiscard]] const Sound& sound() const { return *sound_; }
    [[nodiscard]] VoiceId voice() const { return voice_; }
    void stop();

private:
    std::weak_ptr<AudioBackend> backend_;
    VoiceId voice_;
    std::shared_ptr<const Sound> sound_;
    SoundTransform transform_;
    bool stopped_ = false;
    double stoppedAt_ = 0;
};

} // namespace vesk::engine
