/*
 * Free functions that build up and move a battle figure from the outside. A badge or effect is
 * created, set up and then added as the figure's last child, so the order of calls decides what
 * lies on top. Optional pieces are skipped quietly when their linkage is empty or their project is
 * null, which lets the result of effectProjectOf go straight into addEffect.
 */
#include "vesk/chainbattle/util/FigureParts.hpp"

#include "vesk/chainbattle/ChainBattleAvatarEffect.hpp"
#include "vesk/chainbattle/bean/ChainBattleSspjProjectsBean.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/util/BattleClips.hpp"

#include "engine/display/ScheduleGroup.hpp"
#include "engine/timeline/MovieClip.hpp"

#include <cctype>

namespace vesk::chainbattle {

std::string colourWord(const ColorSphereType& colour)
{
    std::string word = colour.name();
    if (!word.empty()) {
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    }
    return word;
}

std::shared_ptr<sspjplayer::Project> effectProjectOf(const ChainBattleSspjProjectsBean& projects)
{
    const auto found = projects.projects.find("AVATAR_EFFECT");
    return found == projects.projects.end() ? nullptr : found->second;
}

std::shared_ptr<engine::MovieClip> addBadge(engine::DisplayObjectContainer& figure,
                                            const std::shared_ptr<const engine::TimelineBundle>& bundle,
                                            const std::string& linkage, float x, float y)
{
    if (linkage.empty()) {
        return nullptr;
    }
    auto badge = BattleClips::create(*bundle, linkage);
    badge->setPosition(x, y);
    badge->stop();
    figure.addChild(badge);
    return badge;
}

void addEffect(engine::DisplayObjectContainer& figure, const std::shared_ptr<sspjplayer::Project>& project,
               const sspjplayer::AnimePlayerContext& context, const std::string& startLabel,
               const std::string& endLabel, float scaleX)
{
    if (!project) {
        return;
    }
    auto effect = ChainBattleAvatarEffect::createEffect(project, context, startLabel, endLabel);
    effect->setScaleX(scaleX);
    figure.addChild(effect);
}

void slideIn(const std::shared_ptr<engine::DisplayObject>& figure, engine::ScheduleGroup& schedule,
             double offset, double seconds, std::function<void()> arrived)
{
    // The current x is taken as the target, so the figure must stand at its place when this is
    // called. With x at 100 and an offset of 50 it jumps to 150 and slides back to 100.
    const double home = figure->x();
    figure->setX(static_cast<float>(home + offset));
    // The callback holds the figure weakly, so it does not itself keep the figure alive until the
    // tween ends.
    const std::weak_ptr<engine::DisplayObject> weak = figure;
    schedule.tween(seconds)
        ->animate(figure, &engine::DisplayObject::x, &engine::DisplayObject::setX, home)
        .onComplete([weak, arrived = std::move(arrived)] {
            const auto locked = weak.lock();
            // A figure can be disposed while others still hold it, so a successful lock alone is
            // not enough.
            if (locked && !locked->disposed() && arrived) {
                arrived();
            }
        });
}

} // namespace vesk::chainbattle
