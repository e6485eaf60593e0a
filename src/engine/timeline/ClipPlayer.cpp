/*
 * Turns elapsed seconds into whole frame steps and keeps the remainder in pending_ for the next
 * call. Without a sequence the playhead wraps over the whole clip; within one it runs between
 * seqStart_ and seqEnd_. Sequence ends call out to code that may restart or destroy the player,
 * which generation_ and life_ let step() detect.
 */
#include "engine/timeline/ClipPlayer.hpp"

#include "engine/app/Error.hpp"

#include <algorithm>

namespace vesk::engine {

// Only the address of the definition is kept, so it must outlive the player. A rate of 25 gives
// 0.04 seconds per frame.
ClipPlayer::ClipPlayer(const ClipDef& def, double frameRate) : def_(&def), frameTime_(1.0 / frameRate) {}

void ClipPlayer::play()
{
    playing_ = true;
}

// The sequence is kept, so play() carries on with it; only the partial frame time is dropped.
void ClipPlayer::stop()
{
    playing_ = false;
    pending_ = 0;
}

int ClipPlayer::frameOf(const std::string& label) const
{
    const auto it = def_->labels.find(label);
    if (it == def_->labels.end()) {
        throw Error("Unknown frame label: " + label);
    }
    return it->second;
}

void ClipPlayer::leaveSequence()
{
    sequence_.clear();
    onEnd_ = nullptr;
    ++generation_;
}

void ClipPlayer::gotoAndStop(int frame)
{
    leaveSequence();
    frame_ = std::clamp(frame, 1, def_->frameCount);
    stop();
}

// The label is looked up first, so an unknown one throws before anything changes.
void ClipPlayer::gotoAndStop(const std::string& label)
{
    gotoAndStop(frameOf(label));
}

void ClipPlayer::gotoAndPlay(int frame)
{
    leaveSequence();
    frame_ = std::clamp(frame, 1, def_->frameCount);
    pending_ = 0;
    play();
}

void ClipPlayer::gotoAndPlay(const std::string& label)
{
    gotoAndPlay(frameOf(label));
}

void ClipPlayer::playSequence(const std::string& name, std::optional<bool> loop, EndReaction onEnd)
{
    const auto it = def_->sequences.find(name);
    if (it == def_->sequences.end()) {
        throw Error("Unknown sequence: " + name);
    }
    leaveSequence();
    sequence_ = name;
    seqStart_ = it->second.start;
    seqEnd_ = it->second.end;
    seqLoop_ = loop.value_or(it->second.loop);
    onEnd_ = std::move(onEnd);
    frame_ = seqStart_;
    pending_ = 0;
    playing_ = true;
}

bool ClipPlayer::advanceTime(double seconds)
{
    // Written as a negation so that NaN is turned away too.
    if (!playing_ || !(seconds > 0)) {
        return false;
    }
    const int before = frame_;
    pending_ += seconds;
    // A long stall moves at most one pass through the clip per call.
    pending_ = std::min(pending_, frameTime_ * (def_->frameCount + 1));
    // At 0.04 seconds per frame, 0.1 seconds makes two steps and leaves 0.02.
    while (playing_ && pending_ >= frameTime_) {
        pending_ -= frameTime_;
        const Step result = step();
        // No member may be touched after this result.
        if (result == Step::Destroyed) {
            return true;
        }
        if (result == Step::Restarted) {
            break;
        }
    }
    return frame_ != before;
}

ClipPlayer::Step ClipPlayer::step()
{
    if (sequence_.empty()) {
        frame_ = frame_ >= def_->frameCount ? 1 : frame_ + 1;
        return Step::Moved;
    }
    // The end is noticed one step after the last frame is reached, so that frame gets its full
    // time: 3 to 5 shows 3, 4, 5, then ends.
    if (frame_ < seqEnd_) {
        ++frame_;
        return Step::Moved;
    }
    const std::string ended = sequence_;
    const unsigned generation = generation_;
    // Called through a copy, because the reaction may replace onEnd_ while it runs.
    EndReaction reaction = onEnd_;
    if (seqLoop_) {
        frame_ = seqStart_;
    } else {
        playing_ = false;
        pending_ = 0;
        onEnd_ = nullptr;
    }
    // Either call may start another sequence or destroy this player.
    const std::weak_ptr<int> alive = life_;
    if (reaction) {
        reaction();
        if (alive.expired()) {
            return Step::Destroyed;
        }
    }
    if (endListener_) {
        const auto listener = endListener_;
        listener(ended);
        if (alive.expired()) {
            return Step::Destroyed;
        }
    }
    return generation == generation_ && playing_ ? Step::Moved : Step::Restarted;
}

} // namespace vesk::engine
