#pragma once
// The puzzle half of one battle: a walled 640 x 908 board on which up to 30 spheres drift and
// bounce, the turn cycle against the side-view scene, fever and the special spheres, the touch
// handling with its chains and fever clears, and the damage they deal. It owns the scene, the
// header, the timer and the gauges. The board steps once per 1/30 s of the frame clock while it
// runs; every delayed call and tween belongs to its schedule group, so a disposed puzzle does
// nothing more.

#include "vesk/chainbattle/AvatarBattleScreen.hpp"
#include "vesk/chainbattle/IBattleScene.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

#include <functional>
#include <memory>

namespace vesk::engine {
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::model {
class QuestScore;
} // namespace vesk::model

namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::chainbattle {

class ChainBattleBean;
class ChainBattleSspjProjectsBean;

class ChainBattle : public engine::DisplayObjectContainer {
public:
    using Bundle = std::shared_ptr<const engine::TimelineBundle>;

    static constexpr double ELAPSED_TIME = 1.0 / 30;
    static constexpr std::size_t MAX_SPHERE = 30;
    static constexpr std::size_t MAX_SPECIAL_SPHERE = 1;
    static constexpr std::int32_t BASE_TIME = 10;
    static constexpr float STAGE_W = 640;
    static constexpr float STAGE_H = 1136;
    static constexpr float HEADER_H = 100;
    static constexpr float FOOTER_H = 128;
    static constexpr float CANVAS_H = STAGE_H - HEADER_H - FOOTER_H;

    // Keeps its arguments and builds nothing; the set-up runs when it is first put on the stage.
    // The quest score is updated in place and must outlive the puzzle. `services` reach the scene
    // and give the puzzle its scheduler and the battle's random source; without a factory the
    // scene is the real `AvatarBattleScreen`.
    ChainBattle(Bundle bundle, std::shared_ptr<utils::IAssetManager> assetManager,
                std::shared_ptr<ChainBattleSspjProjectsBean> projects,
                std::shared_ptr<ChainBattleBean> battle, model::QuestScore& questScore,
                std::function<void()> win, std::function<void()> lose, AvatarBattleScreen::Services services,
                BattleSceneFactory sceneFactory = {});
    ~ChainBattle() override;
    ChainBattle(const ChainBattle&) = delete;
    ChainBattle& operator=(const ChainBattle&) = delete;

    // Starts the battle: the scene's entrance of the current enemy, then the first turn.
    void start();
    // Releases the children, the listeners, the pending calls and the board.
    void dispose() override;

private:
    Bundle bundle_;
    std::shared_ptr<utils::IAssetManager> assetManager_;
    std::shared_ptr<ChainBattleSspjProjectsBean> projects_;
    std::shared_ptr<ChainBattleBean> battle_;
    model::QuestScore& questScore_;
    std::function<void()> win_;
    std::function<void()> lose_;
    AvatarBattleScreen::Services services_;
    BattleSceneFactory sceneFactory_;
};

} // namespace vesk::chainbattle
