#pragma once
// The board screen "hexMap": it loads the quest's board file behind the quest loading dialog,
// shows the page with the leader's avatar on the start hex and the status bar, and walks the
// avatar from stop to stop at each tap. Treasure is counted and picked up, an enemy or boss hands
// the run's record to "battle", a page passage turns the page and the goal hands it to "win"; the
// stop menu retires (80310, then "close" to the quest area). Back from a won battle it rebuilds the
// page with the passed hexes plain. Every timed step and reply reaches nothing once it is disposed,
// and the pop-ups it put up go with it.

#include "vesk/common/display/IGameScreen.hpp"
#include "vesk/quest/data/hex/HexMapData.hpp"
#include "vesk/quest/hexmap/HexMapBase.hpp"

#include "engine/display/ScheduleGroup.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class DelayedCall;
class PopUpManager;
class Renderer;
class Touch;
} // namespace vesk::engine
namespace vesk::data {
class CmddChainBattleData;
} // namespace vesk::data
namespace vesk::metrics {
class TimingMetrics;
} // namespace vesk::metrics
namespace vesk::model {
class AssistInfo;
class ChainBattleParam;
class ChainBattleScore;
class FormationChar;
class ICommandChannel;
class Setting;
} // namespace vesk::model
namespace vesk::screenparam {
class HexMapScreenParam;
} // namespace vesk::screenparam
namespace vesk::sspjplayer {
class LoaderContext;
class SspjLoaderManager;
} // namespace vesk::sspjplayer
namespace vesk::common {
class ClothedAvatarProject;
class Walker;
} // namespace vesk::common

namespace vesk::quest {

class HexMapStatus;
class LoadingDialog;

class HexMap : public HexMapBase, public common::IGameScreen {
public:
    static constexpr const char* SCREEN_NAME = "hexMap";
    static constexpr const char* BATTLE = "battle";
    static constexpr const char* WIN = "win";
    static constexpr const char* CLOSE = "close";
    static constexpr const char* BATTLE_TUTORIAL_FLAG = "battle";
    static constexpr double DURATION_PER_HEX = 0.3;
    static constexpr double WALK_ON_DELAY = 0.05;
    static constexpr double ARRIVAL_RETRY = 0.5;
    static constexpr double PICK_UP_DURATION = 0.6;
    static constexpr double AVATAR_RETRY = 0.1;
    // The status bar lies just below the common frame's header.
    static constexpr float STATUS_BAR_Y = 150;
    static constexpr const char* RETIRE = "リタイヤ";
    static constexpr const char* VOLUME = "音量設定";
    static constexpr const char* CANCEL = "キャンセル";
    static constexpr const char* RETIRE_QUESTION =
        "本当にリタイヤしますか？\n入手したアイテム、\nゴールドは無効になります";
    static constexpr const char* AVATAR_FAILED = "アバターの着替えに失敗しました";

    using CharacterDetail =
        std::function<void(std::uint32_t charId, std::function<void(std::shared_ptr<model::FormationChar>)>)>;

    struct Services {
        // The screen's projects are loaded by a new loader from this maker.
        std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()> makeLoader;
        // The retire request.
        std::shared_ptr<model::ICommandChannel> channel;
        // The frame scheduler the screen's group lives in, and the avatar's renderer.
        engine::Juggler* juggler = nullptr;
        engine::Renderer* renderer = nullptr;
        // The leader's record when the avatar cache lacks her avatar; none: the hub's.
        CharacterDetail characterDetail;
        // The volume panel's setting store; none stores nothing.
        std::function<void(const std::shared_ptr<model::Setting>&)> saveSetting;
    };

    explicit HexMap(Services services);
    ~HexMap() override;

    [[nodiscard]] const std::shared_ptr<common::ScreenArgs>& screenArgs() const override { return args_; }
    void setScreenArgs(std::shared_ptr<common::ScreenArgs> args) override { args_ = std::move(args); }

    static void enqueueSspjs(sspjplayer::SspjLoaderManager& loader);
    utils::IAssetManager& enqueueDynamicAssets(utils::IAssetManager& assets) const override;
    // Queues the board file (a resource path) and loads; see initialize.
    void start(const std::string& boardFile);
    void showUI() override;

    [[nodiscard]] const std::optional<HexMapData>& hexMapData() const { return hexMapData_; }
    [[nodiscard]] int currentPageNum() const { return currentPageNum_; }
    [[nodiscard]] const HexPoint& currentHex() const { return currentHex_; }
    [[nodiscard]] const std::shared_ptr<common::Walker>& walker() const { return walker_; }
    [[nodiscard]] const std::shared_ptr<HexMapStatus>& statusUI() const { return statusUI_; }
    [[nodiscard]] const std::shared_ptr<engine::DisplayObjectContainer>& effectLayer() const
    {
        return effectLayer_;
    }
    [[nodiscard]] const std::shared_ptr<LoadingDialog>& loadingDialog() const { return loadingDialog_; }
    [[nodiscard]] bool wait4Touch() const { return wait4Touch_; }
    [[nodiscard]] bool isMenuOpened() const { return isMenuOpened_; }
    [[nodiscard]] bool isBattleStarted() const { return isBattleStarted_; }
    [[nodiscard]] const std::shared_ptr<model::ChainBattleParam>& chainBattleResource() const
    {
        return chainBattleResource_;
    }

    void dispose() override;

protected:
    void initialize() override;

private:
    void onPhase1Complete();
    void startPhase2();
    void onProjectsLoaded(sspjplayer::SspjLoaderManager& loader);
    void prepareAvatar();
    void composeAvatar(const model::FormationChar& leader);
    void resumeFrom(screenparam::HexMapScreenParam& record);
    void changePage();
    void onTouch(engine::Event& event);
    void walkStep();
    void onArrived();
    void walkOn();
    void pickUp(const HexPoint& hex);
    void cancelEffects();
    void startBattle();
    void handOverToBattle();
    void reachGoal();
    [[nodiscard]] std::shared_ptr<screenparam::HexMapScreenParam> outgoing(int phase, int hexQ, int hexR);
    void onStopButton();
    void onMenuChosen(const std::string& label);
    void resumeWalk();
    void openVolumePanel();
    void retire();
    void showAvatar();
    // Puts up a pop-up of the board's own, which goes when the board does.
    void keepPopUp(const std::shared_ptr<engine::DisplayObject>& popUp);
    void addPopUp(engine::PopUpManager& popUps, const std::shared_ptr<engine::DisplayObject>& popUp);
    void removePopUps();
    // A call that runs only while the screen is alive and not disposed.
    [[nodiscard]] std::function<void()> guarded(std::function<void(HexMap&)> callback);
    void delayCall(std::function<void(HexMap&)> callback, double delay);

    Services services_;
    std::shared_ptr<common::ScreenArgs> args_;
    std::shared_ptr<screenparam::HexMapScreenParam> arrival_;
    std::string processId_;
    std::uint32_t areaId_ = 0;
    std::string xmlName_;
    std::shared_ptr<data::CmddChainBattleData> battleData_;
    std::shared_ptr<model::AssistInfo> assist_;
    int hp_ = 0;
    std::shared_ptr<model::ChainBattleScore> battleScore_;
    std::shared_ptr<model::ChainBattleParam> chainBattleResource_;
    std::optional<HexMapData> hexMapData_;
    int currentPageNum_ = 1;
    std::shared_ptr<common::Walker> walker_;
    HexPoint currentHex_ = START_HEX;
    std::optional<std::vector<HexPoint>> route_;
    int routeIndex_ = -1;
    bool wait4Touch_ = false;
    bool isMenuOpened_ = false;
    bool isBattleStarted_ = false;
    std::shared_ptr<engine::DisplayObjectContainer> effectLayer_;
    std::vector<std::shared_ptr<engine::DelayedCall>> effectDelayedCalls_;
    std::vector<std::weak_ptr<engine::DisplayObject>> popUps_;
    std::shared_ptr<HexMapStatus> statusUI_;
    std::shared_ptr<LoadingDialog> loadingDialog_;
    std::unique_ptr<metrics::TimingMetrics> timingMetrics_;
    std::shared_ptr<sspjplayer::SspjLoaderManager> loader_;
    std::shared_ptr<const sspjplayer::LoaderContext> loaderContext_;
    std::shared_ptr<common::ClothedAvatarProject> composing_;
    int phase1Runs_ = 0;
    std::optional<engine::ScheduleGroup> group_;
    engine::ListenerGroup listeners_;
    engine::ListenerGroup loadListeners_;
};

} // namespace vesk::quest
