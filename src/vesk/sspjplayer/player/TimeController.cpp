/*
 * Turns elapsed seconds into whole frames and has the root player draw them. Time gathers until it
 * covers a frame's duration; the current frame then moves on within the clipping, or within the
 * whole animation without one. Past the end the clock rewinds, or draws the last frame and stops.
 * Calls into the player can dispose this clock, so the disposed flag is read again after them.
 */
#include "vesk/sspjplayer/player/TimeController.hpp"

#include "vesk/sspjplayer/player/AnimePlayer.hpp"

namespace vesk::sspjplayer {

// The player is called back before construction ends, so its drawFrame() cannot count on holding
// this clock yet.
TimeController::TimeController(AnimePlayer& rootPlayer, int fps, int frameCount)
    : rootPlayer_(&rootPlayer), frameDuration_(1.0 / fps), lastFrame_(frameCount - 1)
{
    drawCurrentFrame();
}

void TimeController::advanceTime(double seconds)
{
    if (disposed_ || !playing_) {
        return;
    }
    // An "end" listener may dispose the player and with it this clock: stay alive until done.
    const auto keepAlive = shared_from_this();
    elapsed_ += seconds;
    int count = 0;
    // The remainder is kept for the next call: at 4 fps, 0.6 seconds give two frames and leave
    // about 0.1.
    while (elapsed_ >= frameDuration_) {
        elapsed_ -= frameDuration_;
        ++count;
    }
    if (count == 0) {
        return;
    }
    // Dropping frames jumps by the whole count and draws once; otherwise every frame due is
    // stepped singly.
    if (dropFrameEnabled_) {
        nextFrame(count);
        return;
    }
    for (int i = 0; i < count && !disposed_; ++i) {
        nextFrame(1);
    }
}

void TimeController::setClipping(TimeRange range)
{
    clipping_ = std::move(range);
    currentFrame_ = clipping_->start;
    elapsed_ = 0;
}

void TimeController::clearClipping()
{
    clipping_.reset();
    currentFrame_ = 0;
    elapsed_ = 0;
}

void TimeController::stop()
{
    playing_ = false;
    rewind();
}

void TimeController::rewind()
{
    elapsed_ = 0;
    currentFrame_ = rangeStart();
    rootPlayer_->rewindParts();
    if (!disposed_) {
        drawCurrentFrame();
    }
}

// In a range of 0 to 9, frame 8 with k = 3 gives 11: repeating goes back to 0 without carrying the
// surplus over, otherwise frame 9 is drawn.
void TimeController::nextFrame(int k)
{
    currentFrame_ += k;
    const int end = rangeEnd();
    if (currentFrame_ <= end) {
        drawCurrentFrame();
        return;
    }
    if (rootPlayer_->isRepeatMode()) {
        const int loops = rootPlayer_->loopNum();
        // A positive count pays one for each rewind; a negative one is left alone and never runs
        // out.
        if (loops > 0) {
            rootPlayer_->setLoopNum(loops - 1);
            rewind();
        } else if (loops == 0) {
            rootPlayer_->fireEndEvent();
        } else {
            rewind();
        }
        return;
    }
    currentFrame_ = end;
    drawCurrentFrame();
    if (disposed_) {
        return;
    }
    // Cleared before the event, so that a listener's play() is not undone here.
    playing_ = false;
    rootPlayer_->fireEndEvent();
}

void TimeController::drawCurrentFrame()
{
    if (!disposed_) {
        rootPlayer_->drawFrame(currentFrame_);
    }
}

void TimeController::dispose()
{
    disposed_ = true;
    playing_ = false;
}

} // namespace vesk::sspjplayer
