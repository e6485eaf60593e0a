#pragma once
// The battle screen "battle": one chain battle of a quest. Behind the loading layer it builds the
// battle state from the quest's record, takes the quest's kept bundle, background layer and sound
// layer from the record or loads them (each goes into the record as soon as it loads, and the
// record releases them), loads the battle's projects and enemies, and starts the puzzle. A won
// battle writes the party's hit points, the skill points and the tallies into the record and
// leaves by "close"; a lost one the same without the skill points, by "lose". Its loads and
// callbacks reach nothing once it is disposed.

#include "vesk/chainbattle/AvatarBattleScreen.hpp"
#include "vesk/common/display/IGameScreen.hpp"
#include "vesk/common/timeline/OneBundleLoad.hpp"

#include "engine/display/EventDispatcher.hpp"
#include "engine/timeline/BundleConverter.hpp"
#include "engine/ui/Component.hpp"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vesk::engine {
class Juggler;
class Renderer;
class TimelineBundle;
} // namespace vesk::engine
namespace vesk::chainbattle {
class ChainBattleBean;
class ChainBattleSspjProjectsBean;
class EnemyLoaderManager;
} // namespace vesk::chainbattle
namespace vesk::common {
class LayeredAssets;
} // namespace vesk::common
namespace vesk::model {
class ChainBattleParam;
class QuestScore;
} // namespace vesk::model
namespace vesk::screenparam {
class HexMapScreenParam;
} // namespace vesk::screenparam
namespace vesk::sspjplayer {
class SspjLoaderManager;
} // namespace vesk::sspjplayer
namespace vesk::utils {
class FunctionChain;
class IAssetManager;
} // namespace vesk::utils

namespace vesk {

class ChainBattleContainer : public engine::Component, public common::IGameScreen {
public:
    static constexpr const char* SCREEN_NAME = "battle";
    static constexpr const char* CLOSE = "close";
    static constexpr const char* LOSE = "lose";
    static constexpr const char* NOT_A_RECORD = "Not a HexMapScreenParam object";
    static constexpr const char* NO_ENEMY_PARTY = "No enemyParty data, map: ";
    static constexpr const char* BAD_BATTLE_DATA = "Battle data out of range, map: ";
    static constexpr const char* BG_LAYER = "battleBG";
    static constexpr const char* SOUND_LAYER = "battleSound";
    // The background picture's folder; the picture goes under its own name, as the puzzle asks for it.
    static constexpr const char* BG_DIR = "battle/battle_main/background/";
    static constexpr std::array<const char*, 3> PARTICLES = {"particle/attack_particle_system.xml",
                                                             "particle/battle_sphere_eff_white01.xml",
                                                             "particle/battle_sphere_eff_white02.xml"};
    static constexpr int PARTY_MEMBERS = 6;

    // What the puzzle is built from; the win and the loss are called from inside its scene.
    struct PuzzleArgs {
        std::shared_ptr<engine::TimelineBundle> bundle;
        std::shared_ptr<utils::IAssetManager> assetManager;
        std::shared_ptr<chainbattle::ChainBattleSspjProjectsBean> projects;
        std::shared_ptr<chainbattle::ChainBattleBean> battle;
        std::shared_ptr<model::QuestScore> score;
        std::function<void()> win;
        std::function<void()> lose;
    };
    // The puzzle as the screen drives it: its view, added as the screen's child, and its start.
    struct Puzzle {
        std::shared_ptr<engine::DisplayObject> view;
        std::function<void()> start;
    };
    using MakePuzzle = std::function<Puzzle(PuzzleArgs)>;
    // The real puzzle on the scene's services.
    [[nodiscard]] static MakePuzzle chainBattle(chainbattle::AvatarBattleScreen::Services scene);

    struct Services {
        // The battle's projects are loaded by a new loader from this maker; its context loads the
        // enemies too.
        std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()> makeLoader;
        // The scheduler the loads and the puzzle run on.
        engine::Juggler* juggler = nullptr;
        engine::Renderer* renderer = nullptr;
        // The bundle's atlas pictures; none: the RQZ-first lookup over the root layer's services.
        engine::BundleConverter::AtlasLookup atlasLookup;
        // What the puzzle's scene runs on.
        chainbattle::AvatarBattleScreen::Services scene;
        // The puzzle; none: the real one.
        MakePuzzle makePuzzle;
    };

    explicit ChainBattleContainer(Services services);
    ~ChainBattleContainer() override;

    [[nodiscard]] const std::shared_ptr<common::ScreenArgs>& screenArgs() const override { return args_; }
    void setScreenArgs(std::shared_ptr<common::ScreenArgs> args) override { args_ = std::move(args); }

    // Throws Error BAD_BATTLE_DATA with the map's name and the fault for a next battle outside the
    // data model (no party of six with a leader and character ids 1 to 6, no enemies, an enemy id
    // outside 1 to 37), and NO_ENEMY_PARTY with the name when no enemy party is left. Changes nothing.
    static void checkBattleData(const screenparam::HexMapScreenParam& record);
    // The state of the record's next battle; takes its enemy party off the quest's list for good.
    [[nodiscard]] static std::shared_ptr<chainbattle::ChainBattleBean>
    buildState(screenparam::HexMapScreenParam& record);

    [[nodiscard]] const std::shared_ptr<chainbattle::ChainBattleBean>& battle() const { return state_; }
    [[nodiscard]] const std::shared_ptr<chainbattle::ChainBattleSspjProjectsBean>& projects() const
    {
        return projects_;
    }
    [[nodiscard]] const std::shared_ptr<screenparam::HexMapScreenParam>& record() const { return record_; }
    // The puzzle while it plays; null before and after.
    [[nodiscard]] const std::shared_ptr<engine::DisplayObject>& puzzle() const { return puzzle_.view; }
    // How many of the three quest resources this screen loaded itself.
    [[nodiscard]] int resourcesLoaded() const { return resourcesLoaded_; }

    void dispose() override;

protected:
    void initialize() override;

private:
    using Chain = std::shared_ptr<utils::FunctionChain>;

    using Keep = std::function<void(ChainBattleContainer&, const std::shared_ptr<common::LayeredAssets>&)>;

    void run();
    void showLoading(const Chain& chain);
    void hideLoading();
    void makeState(const Chain& chain);
    void takeKept(const Chain& chain);
    void loadBundle(const Chain& chain);
    void loadBackground(const Chain& chain);
    void loadSounds(const Chain& chain);
    // Loads the layer's queue, then keeps it and goes on.
    void loadLayer(const std::shared_ptr<common::LayeredAssets>& layer, const Chain& chain, Keep keep);
    void loadProjects(const Chain& chain);
    void loadEnemies(const Chain& chain);
    void fillProjects(const Chain& chain);
    void startPuzzle();
    void onWin();
    void onLose();
    void endBattle();
    void handOn(const char* event);
    [[nodiscard]] std::shared_ptr<common::LayeredAssets> parentlessLayer(const char* label) const;
    // A call that runs only while the screen is alive and not disposed.
    [[nodiscard]] std::function<void()> guarded(std::function<void(ChainBattleContainer&)> callback);

    Services services_;
    std::shared_ptr<common::ScreenArgs> args_;
    std::shared_ptr<screenparam::HexMapScreenParam> record_;
    std::string mapName_;
    std::shared_ptr<chainbattle::ChainBattleBean> state_;
    std::shared_ptr<model::ChainBattleParam> kept_;
    std::shared_ptr<engine::TimelineBundle> bundle_;
    std::shared_ptr<utils::IAssetManager> assetManager_;
    std::shared_ptr<utils::IAssetManager> soundAssets_;
    std::shared_ptr<common::LayeredAssets> loadingAssets_;
    common::OneBundleLoad bundleLoad_;
    std::shared_ptr<sspjplayer::SspjLoaderManager> projectLoader_;
    std::shared_ptr<chainbattle::EnemyLoaderManager> enemyLoader_;
    std::shared_ptr<chainbattle::ChainBattleSspjProjectsBean> projects_;
    Chain chain_;
    Puzzle puzzle_;
    int resourcesLoaded_ = 0;
    bool loadingShown_ = false;
    bool ended_ = false;
};

} // namespace vesk
