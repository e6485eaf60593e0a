#pragma once
// The playhead of one clip: frames 1..N advanced on the clock at the bundle's frame rate,
// play and stop, go to a frame or label, and named sequences that stop or loop at their end
// and then call the reaction given when they were started (a new start replaces it).

#include "engine/timeline/BundleConfig.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vesk::engine {

class ClipPlayer {
public:
    using EndReaction = std::function<void()>;

    ClipPlayer(const ClipDef& def, double frameRate);
    ClipPlayer(const ClipPlayer&) = delete;
    ClipPlayer& operator=(const ClipPlayer&) = delete;

    [[nodiscard]] int currentFrame() const { return frame_; }
    [[nodiscard]] int totalFrames() const { return def_->frameCount; }
    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] const std::string& currentSequence() const { return sequence_; }
    [[nodiscard]] const ClipDef& def() const { return *def_; }

    void play();
    void stop();
    // A frame number (clamped to 1..N) or a label; an unknown label throws Error
    // "Unknown frame label: " + label. Both leave any sequence, dropping its reaction.
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);

    // Plays a named sequence from its start. `loop` overrides the sequence's own flag when
    // given. At the end a one-shot sequence stops on its last frame; a looping one starts
    // over. Either way `onEnd` runs (for a loop, at every end). Throws Error
    // "Unknown sequence: " + name.
    void playSequence(const std::string& name, std::optional<bool> loop = std::nullopt,
                      EndReaction onEnd = {});

    // Moves the playhead on; returns whether the frame shown changed.
    bool advanceTime(double seconds);

    // Called after any sequence end, after the sequence's own reaction (for an event).
    void setSequenceEndListener(std::function<void(const std::string&)> listener)
    {
        endListener_ = std::move(listener);
    }

private:
    [[nodiscard]] int frameOf(const std::string& label) const;
    void leaveSequence();
    enum class Step { Moved, Restarted, Destroyed };
    // One frame step; a sequence end runs its reaction, which may start anything.
    Step step();

    const ClipDef* def_;
    double frameTime_;
    int frame_ = 1;
    bool playing_ = true;
    double pending_ = 0;
    std::string sequence_;
    int seqStart_ = 1, seqEnd_ = 1;
    bool seqLoop_ = false;
    EndReaction onEnd_;
    std::function<void(const std::string&)> endListener_;
    unsigned generation_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace vesk::engine
