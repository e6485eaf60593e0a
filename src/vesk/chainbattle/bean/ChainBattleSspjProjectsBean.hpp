#pragma once
// The sprite-animation projects of one battle, filled by the battle screen. The maps only point
// at the projects: the loaders and the avatar cache own and dispose them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace vesk::sspjplayer {
class Project;
} // namespace vesk::sspjplayer

namespace vesk::chainbattle {

class ChainBattleSspjProjectsBean {
public:
    using ProjectPtr = std::shared_ptr<sspjplayer::Project>;

    // By catalogue id: the avatar-effect and pop-up projects.
    std::map<std::string, ProjectPtr> projects;
    // By character id, or 100 for the assist: each member's dressed avatar.
    std::map<std::int32_t, ProjectPtr> avatarProjects;
    // By enemy id: the project of every enemy kind of the battle.
    std::map<std::int32_t, ProjectPtr> enemyProjects;
};

} // namespace vesk::chainbattle
