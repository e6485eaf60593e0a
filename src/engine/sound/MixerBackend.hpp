#pragma once
// Plays sounds on SDL_mixer's channels (all of them sound at once, music included). The
// playhead of each channel is counted on the audio thread from the bytes it mixed. The audio
// device opens with the first sound played; when it cannot, the backend stays silent.

#include "engine/sound/AudioBackend.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {

namespace detail {
class AudioSession;
}

class MixerBackend : public AudioBackend {
public:
    explicit MixerBackend(int channels = 16);
    ~MixerBackend() override;

    [[nodiscard]] int channelCount() const { return static_cast<int>(slots_.size()); }

    void stopVoice(VoiceId voice) override;
    void setVoiceVolume(VoiceId voice, double volume) override;
    [[nodiscard]] std::optional<double> voicePosition(VoiceId voice) const override;
    // The SDL_mixer volume (0 to 128) of a playing voice, for checks; nullopt when not playing.
    [[nodiscard]] std::optional<int> mixerVolume(VoiceId voice) const;

protected:
    std::optional<VoiceId> startVoice(std::shared_ptr<const Sound> sound, double startMs, int repeats,
                                      double volume) override;

private:
    struct Slot;
    [[nodiscard]] int channelOf(VoiceId voice) const;
    // Opens the audio device once; false when it cannot be opened.
    bool open();

    std::unique_ptr<detail::AudioSession> session_;
    std::string openFailure_;
    std::vector<std::unique_ptr<Slot>> slots_;
    VoiceId next_ = 1;
};

} // namespace vesk::engine
