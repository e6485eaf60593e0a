#pragma once
// A backend that plays nothing and records everything: what started, at what volume and
// position, every volume change and stop. Its time moves only by advance(), so tests read
// positions and ends exactly.

#include "engine/sound/AudioBackend.hpp"

#include <map>
#include <string>
#include <vector>

namespace vesk::engine {

class RecordingBackend : public AudioBackend {
public:
    enum class Kind { Play, Volume, Stop, End };

    struct Entry {
        Kind kind;
        VoiceId voice;
        std::string sound;
        double timeMs; // backend time at which it happened
        double volume;
        double startMs; // Play only
        int repeats;    // Play only
    };

    struct Voice {
        VoiceId id;
        std::string sound;
        double volume;
        double position;
    };

    explicit RecordingBackend(int channels = 32) : channels_(channels) {}

    // Moves time on; voices that play out end (and are recorded as End).
    void advance(double ms);

    [[nodiscard]] const std::vector<Entry>& log() const { return log_; }
    void clearLog() { log_.clear(); }
    // The voices sounding now, in start order.
    [[nodiscard]] std::vector<Voice> activeVoices() const;
    [[nodiscard]] double now() const { return now_; }

    void stopVoice(VoiceId voice) override;
    void setVoiceVolume(VoiceId voice, double volume) override;
    [[nodiscard]] std::optional<double> voicePosition(VoiceId voice) const override;

protected:
    std::optional<VoiceId> startVoice(std::shared_ptr<const Sound> sound, double startMs, int repeats,
                                      double volume) override;

private:
    struct Playing {
        std::shared_ptr<const Sound> sound;
        double startMs;
        int repeats;
        double volume;
        double elapsed = 0;
    };
    [[nodiscard]] static double positionOf(const Playing& p);
    [[nodiscard]] static double totalOf(const Playing& p);
    void record(Kind kind, VoiceId voice, const Playing& p);

    int channels_;
    double now_ = 0;
    VoiceId next_ = 1;
    std::map<VoiceId, Playing> voices_;
    std::vector<Entry> log_;
};

} // namespace vesk::engine
