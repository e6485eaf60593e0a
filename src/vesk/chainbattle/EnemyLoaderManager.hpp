#pragma once
// Loads the animation projects of one battle's enemies and answers which project each enemy id
// plays: the hung families share one base project each, enemy 31 is character 6 dressed in a fixed
// outfit, and 32 to 37 are copies of the enemy project, each with a texture of its own. Each base
// project is loaded once however many enemies use it.

#include "vesk/sspjplayer/xml/LoaderContext.hpp"
#include "vesk/sspjplayer/xml/LoaderOptions.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace vesk::common {
class ClothedAvatarProject;
} // namespace vesk::common

namespace vesk::sspjplayer {
class Project;
} // namespace vesk::sspjplayer

namespace vesk::utils {
class FunctionChain;
} // namespace vesk::utils

namespace vesk::chainbattle {

class ClothedEnemyProject;

class EnemyLoaderManager {
public:
    static constexpr std::int32_t AVATAR_ENEMY_ID = 31;
    static constexpr std::int32_t AVATAR_ENEMY_CHAR_ID = 6;

    // The loads run on the battle screen's context, with the catalogue's options unless others
    // are given (every base project and every dressed one takes them).
    explicit EnemyLoaderManager(sspjplayer::LoaderContextPtr context,
                                std::shared_ptr<const sspjplayer::LoaderOptions> options = nullptr);
    ~EnemyLoaderManager();
    EnemyLoaderManager(const EnemyLoaderManager&) = delete;
    EnemyLoaderManager& operator=(const EnemyLoaderManager&) = delete;

    // Records the id's kind; ids 31 to 37 also enter the set once. Ids outside 1 to 37 are ignored.
    void addEnemyId(std::int32_t enemyId);
    // Loads everything recorded, then calls back. A failed load throws ".sspjロード失敗: ",
    // "createAvatar() error: " or "createEnemy() error: " with the names, from the load's step.
    void load(std::function<void()> callback);
    // The project of an id added before the load; null for any other.
    [[nodiscard]] std::shared_ptr<sspjplayer::Project> getProject(std::int32_t enemyId) const;
    // Disposes the base projects and every dressed one, once, and drops whatever is still to come.
    void dispose();

private:
    void loadBases(const std::function<void()>& next);
    void loadAvatar(const std::function<void()>& next);
    void loadEnemy(std::int32_t enemyId, const std::function<void()>& next);

    sspjplayer::LoaderContextPtr context_;
    std::shared_ptr<const sspjplayer::LoaderOptions> options_;
    bool _isHungA = false;
    bool _isHungB = false;
    bool _isHungC = false;
    bool _isHungStr = false;
    bool _isHungBoss = false;
    bool _isAvatar = false;
    bool _isEnemy = false;
    std::set<std::int32_t> _enemyIds;
    std::shared_ptr<utils::FunctionChain> chain_;
    std::unique_ptr<sspjplayer::SspjLoaderManager> loader_;
    sspjplayer::SspjLoaderManager::ProjectMap bases_;
    std::shared_ptr<common::ClothedAvatarProject> avatar_;
    std::map<std::int32_t, std::shared_ptr<ClothedEnemyProject>> _enemyProject;
    // Gone on dispose, so that no step, handler or callback of a running load follows.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vesk::chainbattle
