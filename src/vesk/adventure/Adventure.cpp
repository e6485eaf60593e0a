/*
 * Brings the story screen from a scenario id to its first paragraph and takes it down again.
 * initialize() reads the hand-over and start() loads the scenario file; the loading dialog then
 * reports phase 1, which queues the scenario's assets, and phase 2, which starts the project load.
 * Phase 3 answers through callbacks: the projects are stored, the clothed avatars loaded, and
 * showUI() builds the layers and the HUD, whose INITIALIZED event shows the first paragraph. A
 * jump into another scenario file passes through the same phases but keeps the dialog, the layers
 * and the HUD.
 */
#include "vesk/adventure/Adventure.hpp"

#include "vesk/Constants.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/adventure/display/AvatarController.hpp"
#include "vesk/adventure/display/CastController.hpp"
#include "vesk/adventure/display/EffectPlayer.hpp"
#include "vesk/adventure/display/LoadingDialog.hpp"
#include "vesk/adventure/display/TransitionPlayer.hpp"
#include "vesk/adventure/display/UIFrame.hpp"
#include "vesk/adventure/display/detail/RemoveDialog.hpp"
#include "vesk/adventure/scenario/ScenarioProjectPlan.hpp"
#include "vesk/adventure/scenario/ScenarioUrlLoader.hpp"
#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/common/display/AllSspjDirPathResolver.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/ProjectLoadError.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/metrics/TimingMetrics.hpp"
#include "vesk/metrics/Tracker.hpp"
#include "vesk/model/StoryService.hpp"
#include "vesk/screenparam/ADVScreenParam.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/DeviceUtil.hpp"
#include "vesk/utils/GameUtil.hpp"

#include "engine/app/Error.hpp"
#include "engine/app/IllegalOperationError.hpp"
#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/KeyboardEvent.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Stage.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include <filesystem>

namespace vesk::adventure {
namespace {

constexpr float kScreenWidth = 640;
constexpr float kScreenHeight = 1136;
constexpr const char* kLoadFailure = "シナリオXMLファイルをロードできませんでした: ";
constexpr const char* kAvatarFailure = "着せ替えデータが見つかりません: ";

// Native loads find a project's pictures by the project's name in the resource directory: a project
// there goes by that relative name.
std::string loaderUrl(const scenario::ScenarioProjectPlan::ProjectRequest& request)
{
    // Only requests with a compression algorithm are shortened; the others keep their URL.
    if (!request.options || request.options->compressionAlgorithm().empty()) {
        return request.url;
    }
    std::string root = utils::AssetUtil::resDir();
    // The slash makes the prefix end at a directory border: with root "/res", "/res/a/b" becomes
    // "a/b" while "/resx/a" stays whole.
    if (!root.ends_with('/')) {
        root += '/';
    }
    return request.url.starts_with(root) ? request.url.substr(root.size()) : request.url;
}

} // namespace

Adventure::Adventure(Services services) : services_(std::move(services))
{
    metrics::Tracker::sendScreenView(SCREEN_NAME);
    actorServices_.juggler = services_.juggler;
    actorServices_.renderer = services_.renderer;
    actorServices_.audio = common::SoundManager::instance().backend();
    // Without a juggler there is no group, so users of group_ must test it first.
    if (services_.juggler != nullptr) {
        group_.emplace(*services_.juggler);
    }
}

Adventure::~Adventure() = default;

void Adventure::playSE(bool done)
{
    common::SoundManager::instance().playSE(
        done ? common::SoundManager::SE_DONE : common::SoundManager::SE_CANCEL, true);
}

// Valid only once initialize() has made the layer.
common::IAssets& Adventure::assets() const
{
    return *assets_;
}

// Keyed by the avatar's id in the scenario, not by its character id. Null for an unknown id and
// before the projects have loaded; a returned project may still be loading.
std::shared_ptr<common::ClothedAvatarProject> Adventure::getClothedAvatarProject(const std::string& id) const
{
    const auto found = clothedAvatarProjects_.find(id);
    return found == clothedAvatarProjects_.end() ? nullptr : found->second;
}

std::shared_ptr<engine::DisplayObject> Adventure::displayObject() const
{
    // Needs the object to be owned by a shared_ptr, otherwise shared_from_this() throws.
    return std::const_pointer_cast<engine::DisplayObject>(shared_from_this());
}

void Adventure::initialize()
{
    engine::Component::initialize();
    addChild(std::make_shared<engine::Quad>(kScreenWidth, kScreenHeight, 0x000000));
    // Set before makeLayer(), which chooses the kind of layer by it.
    standaloneMode_ = !args_;
    assets_ = makeLayer();
    // Standalone, nothing is loaded from here; start() has to be called with a URL.
    if (standaloneMode_) {
        return;
    }
    const auto param = args_->parameterAs<screenparam::ADVScreenParam>();
    if (!param || param->scenarioId.empty()) {
        // The navigator's route of "home" shows the home screen; the screen is not on it yet.
        if (group_) {
            group_->delayCall(guarded<>([](Adventure& self) { self.dispatchEventWith(HOME); }), 0);
        }
        return;
    }
    // Must come first, as it sets the scenario id from which the next line makes the URL.
    readHandOver(*param);
    start(vesk::model::StoryService::getScenarioFileUrl(currentScenarioId_));
    common::SoundManager::instance().removeAllAssets();
}

std::shared_ptr<common::LayeredAssets> Adventure::makeLayer() const
{
    std::shared_ptr<common::LayeredAssets> layer;
    if (standaloneMode_) {
        // With no layer beneath it, this one needs the asset services and a path resolver of its
        // own.
        layer = std::make_shared<common::LayeredAssets>(nullptr, services_.assetServices);
        layer->setPathResolver([](const std::string& path) {
            return std::filesystem::path(utils::AssetUtil::resolveNativeResFile(path));
        });
    } else {
        // Lies over the assets handed in by the frame, so what this screen loads stays in its own
        // layer and goes with it.
        layer = std::make_shared<common::LayeredAssets>(args_->assets);
    }
    layer->debugName = SCREEN_NAME;
    return layer;
}

void Adventure::readHandOver(const screenparam::ADVScreenParam& param)
{
    initialScenarioId_ = param.scenarioId;
    currentScenarioId_ = param.scenarioId;
    requiredKeyDic_.clear();
    for (const auto& key : param.keyList) {
        // Null entries are skipped, and of two keys for the same character the later one wins.
        if (key) {
            requiredKeyDic_[key->characterId] = key;
        }
    }
    keyStockDic_ = param.keyStockDic;
    alreadyReadScenes_ = param.sceneList;
    returnLink_ = param.returnLink;
    disableExitButton_ = param.disableExitButton;
}

void Adventure::start(const std::string& scenarioUrl)
{
    if (scenarioUrl.empty()) {
        throw engine::IllegalOperationError("scenarioUrl is null");
    }
    canProceed_ = false;
    scenarioUrl_ = scenarioUrl;
    // All three are dereferenced below, so a missing one is reported here as a plain error.
    if (!assets_ || !assets_->services().loader || services_.juggler == nullptr) {
        throw engine::IllegalOperationError("The story player has no file loader");
    }
    scenarioLoader_ = std::make_shared<scenario::ScenarioUrlLoader>(scenarioUrl, *assets_->services().loader,
                                                                    *services_.juggler);
    // Captures a copy of the URL, because the argument may be gone by the time a load fails.
    scenarioLoader_->errorHandler = [url = scenarioUrl](const std::string&) {
        throw engine::Error(kLoadFailure + url);
    };
    // The dialog and its listener are made once. A second start() reuses them; another listener
    // would handle each phase twice.
    if (!loadingDialog_) {
        // The game's own assets supply the bundle when they were handed over; otherwise the
        // services do.
        const auto bundle = args_ && args_->assets ? args_->assets->getObjectAs<engine::TimelineBundle>(
                                                         std::string(Constants::LOADING_BUNDLE_NAME))
                                                   : services_.loadingBundle;
        loadingDialog_ = std::make_shared<LoadingDialog>(bundle);
        listeners_.add(
            loadingDialog_->addEventListener(LoadingDialog::COMPLETE, [this](engine::Event& event) {
                const auto* phase = event.dataAs<int>();
                // An event without a phase number counts as 0, which onAssetLoadComplete()
                // refuses.
                onAssetLoadComplete(phase != nullptr ? *phase : 0);
            }));
    }
    addChild(loadingDialog_);
    loadingDialog_->startLoadingPhase1(*scenarioLoader_);
}

void Adventure::onAssetLoadComplete(int phase)
{
    // Phase 3 does not come through here; it reports to the callbacks given in startProjectLoad().
    if (phase == 1) {
        onScenarioLoaded();
    } else if (phase == 2) {
        startProjectLoad();
    } else {
        throw engine::Error("");
    }
}

void Adventure::onScenarioLoaded()
{
    // Queued on the same layer as the scenario's assets, so that phase 2 loads both.
    common::SoundManager::enqueueCommonSE(*assets_);
    // Taken before the loader is moved away on the next statement.
    auto loaded = scenarioLoader_->result();
    // The loader runs this call: it goes once the call has returned.
    releaseLater(std::move(scenarioLoader_));
    startScenario(std::move(loaded));
}

void Adventure::startScenario(scenario::Scenario::Ptr scenario)
{
    canProceed_ = false;
    scenario_ = std::move(scenario);
    scenarioName_ = scenario_->id;
    // Checked before any asset is queued, since startProjectLoad() goes straight to the first
    // scene.
    if (scenario_->firstScene() == nullptr) {
        throw engine::Error("The scenario has no scene: " + scenario_->id + " (" + scenarioUrl_ + ")");
    }
    // Has to precede phase 2, which loads what is queued on the layer.
    scenario_->enqueueAssets(*assets_);
    // Runs until showUI(), so the time covers the assets, the projects and the avatars.
    timingMetrics_ = std::make_unique<metrics::TimingMetrics>(SCREEN_NAME, metrics::TimingMetrics::VAR_ASSETS,
                                                              scenario_->id);
    loadingDialog_->startLoadingPhase2(*assets_);
}

void Adventure::startProjectLoad()
{
    common::SoundManager::instance().addAssets(assets_);
    changeCurrentScene(scenario_->firstScene());
    currentPIndex_ = 0;
    const auto plan = scenario::ScenarioProjectPlan::of(*scenario_, *assets_);
    if (!plan.withoutAnimeList.empty()) {
        throw engine::Error("");
    }
    projectLoader_ = services_.makeLoader
                         ? std::shared_ptr<sspjplayer::SspjLoaderManager>(services_.makeLoader())
                         : std::make_shared<sspjplayer::SspjLoaderManager>();
    auto& loader = *projectLoader_;
    // The HUD's existence marks a jump: the three shared projects were loaded the first time and
    // are still in the layer.
    if (!uiFrame_) {
        loader.pathResolver = std::make_shared<common::AllSspjDirPathResolver>();
        for (const auto* info :
             {&common::Projects::ADV(), &common::Projects::VOLUME_SETTING(), &common::Projects::POPUP()}) {
            loader.addProject(*info);
        }
    }
    // Cleared between the two groups, so that the resolver serves the shared projects and not the
    // scenario's own.
    loader.pathResolver = nullptr;
    for (const auto& request : plan.projects) {
        loader.addUrl(loaderUrl(request), request.id, request.preloadedXml, nullptr, request.options);
    }
    for (const auto& info : plan.catalogue) {
        loader.addProject(info);
    }
    // Comes after all additions, so that it also drops scenario projects which the layer already
    // holds, as after a jump.
    loader.removeDuplicates(assets_->getAllProjects());
    loadingDialog_->startLoadingPhase3(
        loader,
        guarded<sspjplayer::SspjLoaderManager&>(
            [](Adventure& self, sspjplayer::SspjLoaderManager& done) { self.onSspjLoadComplete(done); }),
        guarded<sspjplayer::SspjLoaderManager&, const std::vector<std::string>&>(
            [](Adventure&, sspjplayer::SspjLoaderManager&, const std::vector<std::string>& failures) {
                // One failed project ends the start with an error that names the failures.
                throw common::projectLoadError(failures);
            }));
}

void Adventure::onSspjLoadComplete(sspjplayer::SspjLoaderManager& loader)
{
    // Stored first, because the avatar base project is looked up in the layer further down.
    assets_->addAllProject(loader.result());
    // Taken while the loader is still held; the avatar projects need the context after it has
    // gone.
    const auto context = loader.context();
    // The loader is running this very call, so it is handed on for later release and not destroyed
    // here.
    releaseLater(std::move(projectLoader_));
    const auto avatars = scenario_->getAvatars();
    // Without avatars no further completion would arrive, so the screen has to open from here.
    if (avatars.empty()) {
        hideLoadingDialog();
        showUI();
        return;
    }
    const auto base = assets_->getProject(common::Projects::AVATAR().id);
    // The map is filled completely before the first load starts. The completion handler checks the
    // whole map, so a project that finished at once would otherwise find no unfinished one and
    // open the screen too early.
    for (const auto& avatar : avatars) {
        clothedAvatarProjects_[avatar->id] = std::make_shared<common::ClothedAvatarProject>(
            base, avatar->charId, avatar->toCharClothes(), common::Projects::AVATAR().loaderOptions, context);
    }
    // Copied first: a load may finish before the next starts.
    const auto projects = clothedAvatarProjects_;
    for (const auto& [id, project] : projects) {
        project->load(guarded<common::ClothedAvatarProject&, const std::optional<std::string>&>(
            [](Adventure& self, common::ClothedAvatarProject&, const std::optional<std::string>& failed) {
                self.onClothedAvatarLoadComplete(failed);
            }));
    }
}

void Adventure::onClothedAvatarLoadComplete(const std::optional<std::string>& failedJob)
{
    if (failedJob) {
        throw engine::Error(kAvatarFailure + *failedJob);
    }
    // Each completion scans all projects and only the last gets through: of three, the first two
    // still find one that is not loaded and return.
    for (const auto& [id, project] : clothedAvatarProjects_) {
        if (!project->isLoaded()) {
            return;
        }
    }
    // Hiding the dialog takes away its parent, so a later completion cannot open the screen a
    // second time.
    if (loadingDialog_ && loadingDialog_->parent()) {
        hideLoadingDialog();
        showUI();
    }
}

void Adventure::hideLoadingDialog()
{
    // Removed without being disposed, since start() adds the same dialog again after a jump;
    // dispose() ends it.
    removeChild(*loadingDialog_, false);
}

void Adventure::showUI()
{
    // Dropped after sending, so each load is measured and sent once.
    if (timingMetrics_) {
        timingMetrics_->stopAndSend();
        Vesk::debugContext["advLoading"] = timingMetrics_->result;
        timingMetrics_.reset();
    }
    if (uiFrame_) {
        // After a jump into another file: its first scene.
        listenToNext();
        showFirstParagraph();
        return;
    }
    utils::GameUtil::gc();
    // The order of this list is the order of the children, and the HUD is added after them.
    for (auto* layer : {&backgroundLayer_, &charLayer_, &effectLayer_, &transitionLayer_}) {
        *layer = std::make_shared<engine::DisplayObjectContainer>();
        addChild(*layer);
    }
    display::UIFrame::Options options;
    options.context = actorServices_.animeContext();
    // Passed as a function because the flag can change while the HUD lives on.
    options.isCurrentSceneAlreadyRead = [this] { return isCurrentSceneAlreadyRead_; };
    options.disableExitButton = disableExitButton_;
    options.osType = utils::DeviceUtil::osType();
    uiFrame_ = std::make_shared<display::UIFrame>(assets_->getProject(common::Projects::ADV().id), setting_,
                                                  std::move(options));
    // Pairs the HUD's events with member functions; the loop below keeps the handles in
    // hudListeners_, so that dispose() can cut them off before the object goes.
    const std::pair<const char*, void (Adventure::*)()> requests[] = {
        {display::UIFrame::MENU_OPEN, &Adventure::onMenuOpen},
        {display::UIFrame::AUTO_BUTTON, &Adventure::onAutoPlayButtonTriggered},
        {display::UIFrame::LOG_BUTTON, &Adventure::onLogButtonTriggered},
        {display::UIFrame::SOUND_BUTTON, &Adventure::onSoundButtonTriggered},
        {display::UIFrame::HOME_BUTTON, &Adventure::onHomeButtonTriggered},
        {display::UIFrame::INITIALIZED, &Adventure::onHudInitialized},
    };
    for (const auto& [type, handler] : requests) {
        hudListeners_.add(
            uiFrame_->addEventListener(type, [this, handler](engine::Event&) { (this->*handler)(); }));
    }
    hudListeners_.add(addEventListener(TRANSITION_CHANGE, [this](engine::Event& event) {
        // An event without an int payload is ignored.
        if (const auto* count = event.dataAs<int>()) {
            uiFrame_->onTransitionChange(*count);
        }
    }));
    // Added only when its listeners are in place, so an INITIALIZED event sent during the addition
    // is not missed.
    addChild(uiFrame_);
    utils::GameUtil::gc();
}

void Adventure::onHudInitialized()
{
    // Listens before the first paragraph appears, so that an early NEXT is not lost.
    listenToNext();
    showFirstParagraph();
    if (auto* stage = this->stage()) {
        // The space key does the same as the NEXT button. The listener sits on the stage and not
        // on this screen, so dispose() has to remove it explicitly.
        keyListener_ = stage->addEventListener(engine::KeyboardEvent::KEY_UP, [this](engine::Event& event) {
            const auto* key = dynamic_cast<engine::KeyboardEvent*>(&event);
            if (key != nullptr && key->keyCode() == engine::KeyboardEvent::SPACE) {
                onNextButtonTouched();
            }
        });
    }
}

void Adventure::listenToNext()
{
    // There is a single handle: calling this again after a jump replaces the listener and does not
    // add a second one.
    nextListener_ =
        uiFrame_->addEventListener(display::UIFrame::NEXT, [this](engine::Event&) { onNextButtonTouched(); });
}

void Adventure::dispose()
{
    if (disposed()) {
        return;
    }
    // Delayed calls, listeners and loaders go first, so that none of them calls into a
    // half-dismantled screen.
    group_.reset();
    listeners_.clear();
    hudListeners_.clear();
    popUpListeners_.clear();
    nextListener_.reset();
    keyListener_.reset();
    scenarioLoader_.reset();
    projectLoader_.reset();
    // Held weakly, so the dialog may already be gone.
    if (const auto choice = choice_.lock()) {
        display::detail::removeDialog(*choice);
    }
    engine::Component::dispose();
    if (uiFrame_) {
        uiFrame_->dispose();
    }
    // Players and controllers go before the avatar projects and the assets, which are disposed
    // last.
    transitionPlayers_.clear();
    castControllers_.clear();
    exitingCasts_.clear();
    avatarControllers_.clear();
    effectPlayers_.clear();
    for (const auto& [id, project] : clothedAvatarProjects_) {
        project->dispose();
    }
    clothedAvatarProjects_.clear();
    if (assets_) {
        // The sound manager was given this layer in startProjectLoad() and must let go of it
        // before it is disposed.
        common::SoundManager::instance().removeAssets(*assets_);
        assets_->dispose();
    }
    // After loading, the dialog is no longer a child, so disposing the component does not reach
    // it.
    if (loadingDialog_) {
        loadingDialog_->dispose();
    }
}

} // namespace vesk::adventure
