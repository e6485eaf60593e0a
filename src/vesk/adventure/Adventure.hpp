#pragma once
// The story player screen "adv": it plays the story its hand-over names. It loads the scenario
// file, the files it declares and its sprite-animation projects behind its loading dialog, builds
// the four stage layers and the reading HUD, and shows one paragraph at a time: music, background,
// the stage and sound steps, the speaker and the text. The reader advances by a tap or the space
// key, or by the advance timer under automatic play and read-skip. A scene ends in a choice (its
// locked options unlocked with keys over 90410), a jump to a scene of this file or of another
// file, which loads behind the dialog again, or the end of the story. At the end of the story it
// sets the tutorial flags, reports the end (90510) at the next tap and leaves by "close"; the home
// request leaves by "home". Without a hand-over it runs stand-alone until start(url) is called,
// and the end tap quits. Its listeners, delayed calls, replies and loads reach nothing once it is
// disposed.

#include "vesk/adventure/display/IActorOwner.hpp"
#include "vesk/adventure/model/AdvSetting.hpp"
#include "vesk/adventure/scenario/Scenario.hpp"
#include "vesk/common/display/AssetServices.hpp"
#include "vesk/common/display/IGameScreen.hpp"
#include "vesk/common/display/IModule.hpp"
#include "vesk/loading/LoadingLayer.hpp"

#include "engine/display/EventDispatcher.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/ScheduleGroup.hpp"
#include "engine/ui/Component.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace vesk::engine {
class DelayedCall;
class DisplayObjectContainer;
class Texture;
} // namespace vesk::engine
namespace vesk::common {
class LayeredAssets;
} // namespace vesk::common
namespace vesk::data {
class CmddHomeStoryPopup;
class CmddStoryCharacterKey;
class CmddStorySceneStatus;
} // namespace vesk::data
namespace vesk::metrics {
class TimingMetrics;
} // namespace vesk::metrics
namespace vesk::model {
class ICommandChannel;
} // namespace vesk::model
namespace vesk::screenparam {
class ADVScreenParam;
} // namespace vesk::screenparam
namespace vesk::sspjplayer {
class SspjLoaderManager;
} // namespace vesk::sspjplayer
namespace vesk::adventure::scenario {
class ScenarioUrlLoader;
} // namespace vesk::adventure::scenario

namespace vesk::adventure {

class LoadingDialog;

namespace display {
class AvatarController;
class CastController;
class DialogWithTransition;
class EffectPlayer;
class LockedChoiceDialog;
class TransitionPlayer;
class UIFrame;
} // namespace display

class Adventure : public engine::Component,
                  public common::IGameScreen,
                  public common::IModule,
                  public display::IActorOwner {
public:
    static constexpr const char* SCREEN_NAME = "adv";
    static constexpr const char* CLOSE = "close";
    static constexpr const char* HOME = "home";
    static constexpr const char* TRANSITION_CHANGE = "TRANSITION_CHANGE";

    static constexpr double SKIP_READ_DELAY = 0.3;
    static constexpr double MIN_AUTO_PLAY_DELAY = 2;
    static constexpr double AUTO_PLAY_DELAY_PER_P = 1.5;
    static constexpr double SOUND_WAIT_MARGIN = 0.5;
    static constexpr double DELAY_PER_CHAR = 0.07;

    static constexpr const char* DEFAULT_READER_NAME = "ミレア";
    static constexpr const char* HOME_QUESTION = "ストーリーを読むのをやめて\nHOMEへもどりますか？\n\n＊この"
                                                 "ストーリーを次に読むときは\n冒頭からスタートします。";

    struct Services {
        // The screen's projects are loaded by a new loader from this maker.
        std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()> makeLoader;
        // The end report and its retry.
        std::shared_ptr<vesk::model::ICommandChannel> channel;
        engine::Juggler* juggler = nullptr;
        engine::Renderer* renderer = nullptr;
        // Stand-alone only: the services of the parentless layer, the loading animation's bundle
        // (there is no root layer to find it in) and the application's quit.
        common::AssetServices assetServices;
        loading::LoadingLayer::Bundle loadingBundle;
        std::function<void()> quit;
    };

    explicit Adventure(Services services);
    ~Adventure() override;

    [[nodiscard]] const std::shared_ptr<common::ScreenArgs>& screenArgs() const override { return args_; }
    void setScreenArgs(std::shared_ptr<common::ScreenArgs> args) override { args_ = std::move(args); }
    void pause() override {}
    void resume() override {}

    // "se_001" when done, else "se_002"; a sound no store holds plays as nothing.
    static void playSE(bool done = true);

    // Loads the scenario file at the URL and plays it; IllegalOperationError "scenarioUrl is null"
    // for an empty one.
    void start(const std::string& scenarioUrl);

    // The stage actors' owner.
    [[nodiscard]] const scenario::Scenario& scenario() const override { return *scenario_; }
    [[nodiscard]] common::IAssets& assets() const override;
    [[nodiscard]] std::shared_ptr<common::ClothedAvatarProject>
    getClothedAvatarProject(const std::string& id) const override;
    [[nodiscard]] std::shared_ptr<engine::DisplayObject> displayObject() const override;
    [[nodiscard]] const display::ActorServices& services() const override { return actorServices_; }

    [[nodiscard]] const std::shared_ptr<common::LayeredAssets>& layer() const { return assets_; }
    [[nodiscard]] const scenario::Scenario::Ptr& currentScenario() const { return scenario_; }
    [[nodiscard]] const std::shared_ptr<LoadingDialog>& loadingDialog() const { return loadingDialog_; }
    [[nodiscard]] const std::shared_ptr<display::UIFrame>& uiFrame() const { return uiFrame_; }
    [[nodiscard]] const std::shared_ptr<engine::DisplayObjectContainer>& backgroundLayer() const
    {
        return backgroundLayer_;
    }
    [[nodiscard]] const std::shared_ptr<engine::DisplayObjectContainer>& charLayer() const
    {
        return charLayer_;
    }
    [[nodiscard]] const std::shared_ptr<engine::DisplayObjectContainer>& effectLayer() const
    {
        return effectLayer_;
    }
    [[nodiscard]] const std::shared_ptr<engine::DisplayObjectContainer>& transitionLayer() const
    {
        return transitionLayer_;
    }
    [[nodiscard]] const std::string& initialScenarioId() const { return initialScenarioId_; }
    [[nodiscard]] const std::string& currentScenarioId() const { return currentScenarioId_; }
    [[nodiscard]] const std::string& scenarioName() const { return scenarioName_; }
    [[nodiscard]] const scenario::SceneNode* currentScene() const { return currentScene_; }
    [[nodiscard]] int currentPIndex() const { return currentPIndex_; }
    [[nodiscard]] bool isCurrentSceneAlreadyRead() const { return isCurrentSceneAlreadyRead_; }
    [[nodiscard]] bool canProceed() const { return canProceed_; }
    [[nodiscard]] int transitionCount() const { return transitionCount_; }
    [[nodiscard]] bool standaloneMode() const { return standaloneMode_; }
    [[nodiscard]] bool disableExitButton() const { return disableExitButton_; }
    [[nodiscard]] const std::vector<std::string>& scenarioLog() const { return scenarioLog_; }
    [[nodiscard]] const std::shared_ptr<model::AdvSetting>& setting() const { return setting_; }
    [[nodiscard]] const std::map<std::int32_t, std::shared_ptr<data::CmddStoryCharacterKey>>&
    requiredKeyDic() const
    {
        return requiredKeyDic_;
    }
    [[nodiscard]] std::size_t castCount() const { return castControllers_.size(); }
    [[nodiscard]] std::size_t avatarCount() const { return avatarControllers_.size(); }
    [[nodiscard]] std::size_t effectCount() const { return effectPlayers_.size(); }
    // The advance timer's delay, when one is pending.
    [[nodiscard]] std::optional<double> pendingAdvanceDelay() const;

    // The reader's name for "{0}": the current profile's given name, else "ミレア".
    [[nodiscard]] static std::string readerName();
    // Every "{0}" of the text replaced by the name, in one pass.
    [[nodiscard]] static std::string withReaderName(const std::string& text, const std::string& name);
    // Whether the handed-over read scenes hold the scene under the current scenario id.
    [[nodiscard]] bool checkAlreadyReadScene(const std::string& sceneId) const;
    // The scene of that id in the scenario now playing; Error "指定されたsceneが見つかりません: " + id.
    [[nodiscard]] const scenario::SceneNode& findSceneById(const std::string& sceneId) const;
    // The plate of a choice row: "adventure_select_ch0{id}" for 1 to 6, "adventure_select" for 0,
    // from the cells of the ADV project; ArgumentError "charId: " + id for any other id.
    [[nodiscard]] std::shared_ptr<engine::Texture> getChoiceTexture(std::int32_t charId) const;
    // Key item id to the keys she holds; lowered by each unlock.
    [[nodiscard]] const std::map<std::uint32_t, std::int32_t>& keyStockDic() const { return keyStockDic_; }

    // Advance requests: the HUD's "next" and the space key.
    void onNextButtonTouched();

    void dispose() override;

protected:
    void initialize() override;

private:
    struct ParagraphWait;
    // A transition on stage and the listener of its end.
    struct RunningTransition {
        std::shared_ptr<display::TransitionPlayer> player;
        engine::ListenerHandle done;
    };

    // Loading.
    // The screen's asset layer: over the root layer, or parentless stand-alone.
    [[nodiscard]] std::shared_ptr<common::LayeredAssets> makeLayer() const;
    void readHandOver(const screenparam::ADVScreenParam& param);
    void onAssetLoadComplete(int phase);
    void onScenarioLoaded();
    void startScenario(scenario::Scenario::Ptr scenario);
    void startProjectLoad();
    void onSspjLoadComplete(sspjplayer::SspjLoaderManager& loader);
    void onClothedAvatarLoadComplete(const std::optional<std::string>& failedJob);
    void hideLoadingDialog();
    void showUI();
    void onHudInitialized();
    void listenToNext();
    // Playback.
    void showCurrentP();
    void showFirstParagraph();
    void nextScenarioP();
    void skipReadP();
    void afterLastParagraph();
    void cancelAdvanceTimer();
    void setAdvanceTimer(double delay);
    void playMusic(const scenario::PNode& p);
    void playBackground(const scenario::PNode& p);
    void runStep(const scenario::SceneItemNode& step, bool skipping, ParagraphWait& wait);
    void showText(const scenario::PNode& p, ParagraphWait& wait);
    void startTransition(const scenario::TransitionNode& node, ParagraphWait& wait);
    void onTransitionComplete(const display::TransitionPlayer* player);
    void setTransitionCount(int count);
    void clearTransitions();
    void showBackground(const std::string& id);
    void hideBackground();
    void enterChar(const scenario::EnterNode& node);
    void exitChar(const scenario::ExitNode& node);
    void enterAvatar(const scenario::EnterAvatarNode& node);
    void exitAvatar(const scenario::ExitAvatarNode& node);
    void playEffect(const scenario::PlayNode& node);
    [[nodiscard]] display::CastController& findCast(const std::string& ref);
    [[nodiscard]] display::AvatarController& findAvatar(const std::string& ref);
    [[nodiscard]] display::EffectPlayer* findEffectPlayer(const std::string& ref);
    void onMenuOpen();
    void onAutoPlayButtonTriggered();
    void onLogButtonTriggered();
    void onSoundButtonTriggered();
    void onHomeButtonTriggered();
    // Choices and jumps.
    void showChoice();
    void onOptionSelected(const scenario::OptionNode& option,
                          const std::shared_ptr<display::DialogWithTransition>& wrapper,
                          const std::shared_ptr<display::LockedChoiceDialog>& list);
    void useKeyItem(const scenario::OptionNode& option,
                    const std::shared_ptr<display::DialogWithTransition>& wrapper);
    void goSelectedOption(const scenario::OptionNode& option);
    void jumpTo(scenario::JumpNode target);
    void jumpToScene(const std::string& sceneId);
    void jumpToFile(const std::string& scenarioId);
    void resetSceneState();
    void resetScenarioState();
    // Every cast and avatar off the stage at once, without their exits.
    void clearActors();
    [[nodiscard]] const data::CmddStoryCharacterKey& keyOf(std::int32_t charId) const;
    // The end of a story.
    void changeCurrentScene(const scenario::SceneNode* scene);
    void endScenario();
    void onEndTapped();
    void tryToSendCmdEndStory();
    void close(const std::optional<std::vector<std::shared_ptr<data::CmddHomeStoryPopup>>>& popUpInfos);
    // A call that runs only while the screen is alive and not disposed.
    template <typename... Args>
    [[nodiscard]] std::function<void(Args...)>
    guarded(std::type_identity_t<std::function<void(Adventure&, Args...)>> callback);
    // Keeps the object alive until the next frame, for a callback that it is running.
    template <typename T>
    void releaseLater(std::shared_ptr<T> object);

    Services services_;
    display::ActorServices actorServices_;
    std::shared_ptr<common::ScreenArgs> args_;
    std::string initialScenarioId_;
    std::string currentScenarioId_;
    std::string scenarioUrl_;
    std::shared_ptr<scenario::ScenarioUrlLoader> scenarioLoader_;
    std::string scenarioName_;
    std::string returnLink_;
    bool disableExitButton_ = false;
    std::shared_ptr<common::LayeredAssets> assets_;
    std::shared_ptr<LoadingDialog> loadingDialog_;
    std::shared_ptr<engine::DisplayObjectContainer> backgroundLayer_;
    std::shared_ptr<engine::DisplayObjectContainer> charLayer_;
    std::shared_ptr<engine::DisplayObjectContainer> effectLayer_;
    std::shared_ptr<engine::DisplayObjectContainer> transitionLayer_;
    std::vector<std::shared_ptr<data::CmddStorySceneStatus>> alreadyReadScenes_;
    scenario::Scenario::Ptr scenario_;
    const scenario::SceneNode* currentScene_ = nullptr;
    bool isCurrentSceneAlreadyRead_ = false;
    int currentPIndex_ = 0;
    std::vector<std::string> scenarioLog_;
    std::shared_ptr<model::AdvSetting> setting_ = std::make_shared<model::AdvSetting>();
    std::shared_ptr<display::UIFrame> uiFrame_;
    bool canProceed_ = false;
    std::shared_ptr<engine::DelayedCall> autoSkipCall_;
    std::unique_ptr<metrics::TimingMetrics> timingMetrics_;
    std::map<std::int32_t, std::shared_ptr<data::CmddStoryCharacterKey>> requiredKeyDic_;
    std::map<std::uint32_t, std::int32_t> keyStockDic_;
    // The choice on screen, taken down with the screen.
    std::weak_ptr<engine::DisplayObject> choice_;
    // Jumps in a row into scenes without paragraphs; more than the file has scenes is a loop.
    std::size_t emptySceneJumps_ = 0;
    int transitionCount_ = 0;
    std::vector<RunningTransition> transitionPlayers_;
    std::vector<std::unique_ptr<display::CastController>> castControllers_;
    // Casts fading out after "exit": off the stage list, alive until their fade has freed them.
    std::vector<std::unique_ptr<display::CastController>> exitingCasts_;
    std::vector<std::unique_ptr<display::AvatarController>> avatarControllers_;
    std::vector<std::unique_ptr<display::EffectPlayer>> effectPlayers_;
    std::map<std::string, std::shared_ptr<common::ClothedAvatarProject>> clothedAvatarProjects_;
    std::shared_ptr<sspjplayer::SspjLoaderManager> projectLoader_;
    bool standaloneMode_ = false;
    bool endTapped_ = false;
    std::optional<engine::ScheduleGroup> group_;
    engine::ListenerGroup listeners_;
    engine::ListenerGroup hudListeners_;
    engine::ListenerHandle nextListener_;
    engine::ListenerHandle keyListener_;
    engine::ListenerGroup popUpListeners_;
};

template <typename... Args>
std::function<void(Args...)>
Adventure::guarded(std::type_identity_t<std::function<void(Adventure&, Args...)>> callback)
{
    return [weak = std::weak_ptr<engine::DisplayObject>(weak_from_this()),
            callback = std::move(callback)](Args... args) {
        const auto alive = weak.lock();
        if (alive && !alive->disposed()) {
            callback(static_cast<Adventure&>(*alive), std::forward<Args>(args)...);
        }
    };
}

template <typename T>
void Adventure::releaseLater(std::shared_ptr<T> object)
{
    if (object && services_.juggler != nullptr) {
        services_.juggler->delayCall([held = std::move(object)] { (void)held; }, 0);
    }
}

} // namespace vesk::adventure
