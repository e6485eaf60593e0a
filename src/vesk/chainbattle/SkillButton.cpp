/*
 * Builds a veil with a button clip above it, then waits for one touch and turns it into a yes or
 * no for the caller. create leaves the widget hidden; play shows it and listens, and decide ends
 * the listening before it answers.
 */
#include "vesk/chainbattle/SkillButton.hpp"

#include "vesk/chainbattle/util/BattleClips.hpp"
#include "vesk/chainbattle/util/StageTouch.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/Touch.hpp"
#include "engine/timeline/MovieClip.hpp"
#include "engine/timeline/TimelineBundle.hpp"

namespace vesk::chainbattle {

std::shared_ptr<SkillButton> SkillButton::create(Bundle bundle)
{
    auto widget = std::make_shared<SkillButton>(std::move(bundle));
    widget->build();
    return widget;
}

void SkillButton::build()
{
    auto veil = bundle().createImage(BattleClips::TIMELINE, "Color0xFF000000");
    // The scale is the wanted size over the texture's size, so a texture 10 wide is scaled by a
    // tenth of the design width.
    veil->setScaleX(engine::Stage::DESIGN_WIDTH / veil->texture()->width());
    veil->setScaleY(engine::Stage::DESIGN_HEIGHT / veil->texture()->height());
    veil->setAlpha(0.5F);
    veil->setName("veil");
    addChild(std::move(veil));
    buildClip("SkillButton").stop();
    clip()->setPosition(550, 200);
    setVisible(false);
}

void SkillButton::play(std::function<void(bool)> cb)
{
    BattleClips::playThenLoop(*clip(), "in", "loop");
    setVisible(true);
    listeners_.add(StageTouch::firstTouch(*this, [this, cb = std::move(cb)](const engine::Touch& touch) {
        // A missing clip counts as a touch elsewhere.
        decide(clip() && touch.isTouching(*clip()), cb);
    }));
}

// cb is taken by value because clearing the listeners may destroy the closure that holds the
// original.
void SkillButton::decide(bool taken, std::function<void(bool)> cb)
{
    // Holds the widget to the end of the call, even if leaving the stage or the callback drops its
    // last other owner.
    const auto keep = shared_from_this();
    listeners_.clear();
    if (!taken) {
        finish([cb] { cb(false); });
        return;
    }
    playOneShot("tap");
    cb(true);
}

} // namespace vesk::chainbattle
