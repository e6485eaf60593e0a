/*
 * Holds a widget's single clip and carries out the end of a one-shot play. buildClip() must come
 * before playOneShot(), which uses the clip without a check; the sequence's end then leads to
 * finish().
 */
#include "vesk/chainbattle/util/BattleWidget.hpp"

#include "vesk/chainbattle/util/BattleClips.hpp"

#include "engine/timeline/MovieClip.hpp"
#include "engine/timeline/TimelineBundle.hpp"

namespace vesk::chainbattle {

BattleWidget::BattleWidget(Bundle bundle) : bundle_(std::move(bundle)) {}

BattleWidget::~BattleWidget() = default;

engine::MovieClip& BattleWidget::buildClip(const std::string& linkage)
{
    if (clip_) {
        clip_->removeFromParent(true);
    }
    clip_ = BattleClips::create(*bundle_, linkage);
    addChild(clip_);
    return *clip_;
}

void BattleWidget::playOneShot(const std::string& sequence, Completion completion)
{
    BattleClips::playOnce(*clip_, sequence, [this, completion = std::move(completion)]() mutable {
        finish(std::move(completion));
    });
}

void BattleWidget::finish(Completion completion)
{
    // A widget that is already disposed returns here, and its completion is not called.
    if (disposed()) {
        return;
    }
    // Leaving the parent may drop the last owner: keep the widget for the rest of the call.
    const auto keep = shared_from_this();
    removeFromParent();
    dispose();
    // Called last, so the completion finds the widget already out of its parent and disposed, and
    // may put another in its place.
    if (completion) {
        completion();
    }
}

void BattleWidget::dispose()
{
    listeners_.clear();
    DisplayObjectContainer::dispose();
    clip_.reset();
}

} // namespace vesk::chainbattle
