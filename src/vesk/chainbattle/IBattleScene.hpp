#pragma once
// The side-view scene as the puzzle drives it: a display object that raises the scene's six
// events ("ChainBattleStart", "ChainBattleResultEnd", "ChainBattleHpUpdate",
// "ChainBattleTreasureUpdate", "ChainBattleWin", "ChainBattleLose") and three calls. The real
// scene is `AvatarBattleScreen`; tests put a scene in its place that raises the events on command.

#include "vesk/chainbattle/AvatarBattleScreen.hpp"

#include <functional>
#include <memory>

namespace vesk::engine {
class DisplayObject;
class Texture;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::chainbattle {

class AttackGauge;
class ChainBattleBean;
class ChainBattleSspjProjectsBean;

class IBattleScene {
public:
    virtual ~IBattleScene() = default;

    // The scene's display object, which dispatches the six events.
    [[nodiscard]] virtual std::shared_ptr<engine::DisplayObject> view() const = 0;
    // The current enemy's entrance.
    virtual void start() = 0;
    // Resolves a finished puzzle turn.
    virtual void play() = 0;
    // Freezes the figures while the puzzle plays.
    virtual void stop() = 0;
};

// What the puzzle hands to the scene it makes.
struct BattleSceneParts {
    std::shared_ptr<utils::IAssetManager> assetManager;
    std::shared_ptr<const engine::TimelineBundle> bundle;
    std::shared_ptr<ChainBattleSspjProjectsBean> projects;
    // The battle background; null when the asset manager holds none.
    std::shared_ptr<engine::Texture> background;
    std::shared_ptr<ChainBattleBean> battle;
    std::shared_ptr<AttackGauge> attackGauge;
    AvatarBattleScreen::Services services;
};

using BattleSceneFactory = std::function<std::shared_ptr<IBattleScene>(const BattleSceneParts&)>;

// The real side-view scene behind the interface.
[[nodiscard]] std::shared_ptr<IBattleScene> makeAvatarBattleScene(const BattleSceneParts& parts);

} // namespace vesk::chainbattle
