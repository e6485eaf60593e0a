/*
 * Turns playback requests into lines of a public log and parked callbacks, so a control can be
 * driven without real animation or time. Both label calls go through begin(), which marks the
 * player as playing and stores the callback; finish() then releases what is stored. tap() sends a
 * part name through the dispatcher to the handlers given to onPartTriggered().
 */
#pragma once
// A stand-in player for the control tests: it records what it was asked to play, plays a range
// until finish() is called, and lets tests tap parts.

#include "engine/display/DisplayObjectContainer.hpp"
#include "vesk/common/display/IControlPlayer.hpp"

#include <string>
#include <vector>

namespace vesk::common::testing {

class FakeControlPlayer : public IControlPlayer {
public:
    std::shared_ptr<engine::DisplayObject> display() override { return display_; }
    void setParts(std::shared_ptr<ControlPartTable> table) override { parts = std::move(table); }
    void start(const std::string& pack, const std::string& anime) override
    {
        log.push_back("start " + pack + "/" + anime);
        // setIsAutoPlay() has to come before start() to count: with it off, the start is logged
        // but playing turns false.
        playing = autoPlay;
    }
    void setIsAutoPlay(bool value) override { autoPlay = value; }
    void setIsRepeatMode(bool value) override { repeat = value; }
    void play() override
    {
        log.emplace_back("play");
        playing = true;
    }
    void pause() override
    {
        log.emplace_back("pause");
        playing = false;
    }
    [[nodiscard]] bool isPlaying() const override { return playing; }
    void playLabel(const std::string& label, EndCallback callback) override
    {
        log.push_back("label " + label);
        begin(std::move(callback));
    }
    void playLabel2Label(const std::string& startLabel, const std::string& endLabel, EndCallback callback,
                         int startOffset, int endOffset) override
    {
        log.push_back("range " + startLabel + "+" + std::to_string(startOffset) + " " + endLabel + "+" +
                      std::to_string(endOffset));
        begin(std::move(callback));
    }
    void layoutAtCenter() override { log.emplace_back("center"); }
    engine::ListenerHandle onPartTriggered(std::function<void(const std::string&)> handler) override
    {
        return dispatcher_.addEventListener("partTriggered",
                                            [handler = std::move(handler)](engine::Event& event) {
                                                handler(std::any_cast<std::string>(event.data()));
                                            });
    }
    // Only counted, so a test can tell one disposal from two; parked callbacks stay and finish()
    // still runs them.
    void dispose() override { ++disposals; }

    // The range now playing reaches its end: every callback given since the last end runs once.
    void finish()
    {
        // Set before the callbacks run, because a callback may start another range, and the
        // playing = true from that must last.
        playing = false;
        // Moved out first: a callback that starts a new range pushes to pending_, which must not
        // grow under the loop. That new callback waits for the next finish().
        auto callbacks = std::move(pending_);
        pending_.clear();
        for (auto& callback : callbacks) {
            if (callback) {
                callback();
            }
        }
    }
    void tap(const std::string& part) { dispatcher_.dispatchEventWith("partTriggered", false, part); }

    std::vector<std::string> log;
    std::shared_ptr<ControlPartTable> parts;
    bool playing = false;
    bool autoPlay = true;
    bool repeat = true;
    int disposals = 0;

private:
    void begin(EndCallback callback)
    {
        playing = true;
        // Appends instead of replacing, so a range cut off by a newer one still gets its callback
        // at the next finish().
        pending_.push_back(std::move(callback));
    }

    std::shared_ptr<engine::DisplayObjectContainer> display_ =
        std::make_shared<engine::DisplayObjectContainer>();
    engine::EventDispatcher dispatcher_;
    std::vector<EndCallback> pending_;
};

} // namespace vesk::common::testing
