#pragma once
// What the battle's figures share beside their player: the colour badge, the attack effect over
// the player, the slide back to their place and the projects they take from the projects record.

#include "engine/display/DisplayObjectContainer.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {
class MovieClip;
class ScheduleGroup;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::sspjplayer {
class Project;
struct AnimePlayerContext;
} // namespace vesk::sspjplayer

namespace vesk::chainbattle {

class ChainBattleSspjProjectsBean;
class ColorSphereType;

// The colour's name with a capital: "Red" ... "Green".
[[nodiscard]] std::string colourWord(const ColorSphereType& colour);
// The AVATAR_EFFECT project of the record; null when it has none.
[[nodiscard]] std::shared_ptr<sspjplayer::Project>
effectProjectOf(const ChainBattleSspjProjectsBean& projects);
// Adds the badge clip at a point, stopped on its first frame; nothing for an empty name.
std::shared_ptr<engine::MovieClip> addBadge(engine::DisplayObjectContainer& figure,
                                            const std::shared_ptr<const engine::TimelineBundle>& bundle,
                                            const std::string& linkage, float x, float y);
// Adds a one-shot effect over everything of the figure; nothing without a project.
void addEffect(engine::DisplayObjectContainer& figure, const std::shared_ptr<sspjplayer::Project>& project,
               const sspjplayer::AnimePlayerContext& context, const std::string& startLabel,
               const std::string& endLabel, float scaleX);
// Moves the figure `offset` units along x and back linearly in `seconds`, then calls `arrived`
// unless the figure is gone.
void slideIn(const std::shared_ptr<engine::DisplayObject>& figure, engine::ScheduleGroup& schedule,
             double offset, double seconds, std::function<void()> arrived);

} // namespace vesk::chainbattle
