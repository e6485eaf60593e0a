#pragma once
// The frame clock of an animation player: the per-frame scheduler advances it with the elapsed
// seconds, and it steps and draws frames of the current range, rewinding or ending at its end.

#include "vesk/sspjplayer/player/TimeRange.hpp"

#include "engine/display/Animatable.hpp"

#include <memory>
#include <optional>

namespace vesk::sspjplayer {

class AnimePlayer;

class TimeController : public engine::Animatable, public std::enable_shared_from_this<TimeController> {
public:
    // Draws frame 0 of the player's current animation at once.
    TimeController(AnimePlayer& rootPlayer, int fps, int frameCount);
    TimeController(const TimeController&) = delete;
    TimeController& operator=(const TimeController&) = delete;

    void advanceTime(double seconds) override;
    [[nodiscard]] bool isFinished() const override { return disposed_; }

    [[nodiscard]] int currentFrame() const { return currentFrame_; }
    [[nodiscard]] int lastFrame() const { return lastFrame_; }
    [[nodiscard]] bool playing() const { return playing_; }
    [[nodiscard]] const std::optional<TimeRange>& clipping() const { return clipping_; }
    [[nodiscard]] bool dropFrameEnabled() const { return dropFrameEnabled_; }
    void setDropFrameEnabled(bool enabled) { dropFrameEnabled_ = enabled; }
    [[nodiscard]] double frameDuration() const { return frameDuration_; }

    // Sets the range, its start as the current frame and no elapsed time; draws nothing.
    void setClipping(TimeRange range);
    void clearClipping();

    void play() { playing_ = true; }
    void pause() { playing_ = false; }
    void stop();
    void rewind();
    void nextFrame(int k);
    void drawCurrentFrame();

    void dispose();
    [[nodiscard]] bool disposed() const { return disposed_; }

private:
    [[nodiscard]] int rangeStart() const { return clipping_ ? clipping_->start : 0; }
    [[nodiscard]] int rangeEnd() const { return clipping_ ? clipping_->end : lastFrame_; }

    AnimePlayer* rootPlayer_;
    double frameDuration_;
    double elapsed_ = 0;
    int currentFrame_ = 0;
    int lastFrame_;
    bool playing_ = false;
    std::optional<TimeRange> clipping_;
    bool dropFrameEnabled_ = true;
    bool disposed_ = false;
};

} // namespace vesk::sspjplayer
