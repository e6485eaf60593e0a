#pragma once
// Base of the battle's timeline widgets: a container holding one clip of the "chain_battle"
// timelines, built once the widget is held by a shared pointer. A one-shot play starts a
// sequence; at its end the widget drops the reaction, leaves its parent, is disposed and then
// calls its completion. Disposing clears the widget's listeners, so a widget disposed with its
// parent mid-sequence never calls back.

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/EventDispatcher.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {
class MovieClip;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::chainbattle {

class BattleWidget : public engine::DisplayObjectContainer {
public:
    using Bundle = std::shared_ptr<const engine::TimelineBundle>;
    using Completion = std::function<void()>;

    explicit BattleWidget(Bundle bundle);
    ~BattleWidget() override;

    [[nodiscard]] const std::shared_ptr<engine::MovieClip>& clip() const { return clip_; }
    void dispose() override;

protected:
    [[nodiscard]] const engine::TimelineBundle& bundle() const { return *bundle_; }
    // Makes the widget's clip of the linkage and adds it as a child, replacing an earlier one.
    engine::MovieClip& buildClip(const std::string& linkage);
    // Plays the sequence of the widget's clip once, then finishes with the completion.
    void playOneShot(const std::string& sequence, Completion completion = {});
    // Leaves the parent, disposes the widget and then calls the completion, once.
    void finish(Completion completion = {});

    engine::ListenerGroup listeners_;

private:
    Bundle bundle_;
    std::shared_ptr<engine::MovieClip> clip_;
};

} // namespace vesk::chainbattle
