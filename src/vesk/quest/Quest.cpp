/*
 * Runs the quest screen from loading to departure. initialize takes the jump parameter and starts
 * two loading phases: plain assets, where the area map file decides what else to load, then the
 * sspj projects. After that the top menu opens, or the area map at once if a jump came in; the
 * formation view returns to the menu when it closes. A departure from the map builds the missing
 * avatars one by one into the shared cache, then finish passes a HexMapScreenParam on and
 * dispatches HEX_MAP. Replies can arrive late, so most callbacks hold the screen weakly and check
 * that it is not disposed.
 */
#include "vesk/quest/Quest.hpp"

#include "vesk/Constants.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/common/avatar/CharIconManager.hpp"
#include "vesk/common/avatar/ClothedAvatarCache.hpp"
#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/common/display/CommonAssets.hpp"
#include "vesk/common/display/CommonUIFrame.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/OuterFrameBase.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/popup/HealingItemDialog.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/metrics/TimingMetrics.hpp"
#include "vesk/metrics/Tracker.hpp"
#include "vesk/model/ICommandChannel.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/net/CommandResponseBundle.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/quest/display/AreaMap.hpp"
#include "vesk/quest/display/Formation.hpp"
#include "vesk/quest/display/LoadingDialog.hpp"
#include "vesk/quest/display/QuestDetailMenu.hpp"
#include "vesk/quest/display/QuestTopMenu.hpp"
#include "vesk/quest/display/QuestTutorial.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/GameUtil.hpp"
#include "vesk/utils/StringUtil.hpp"

#include "engine/app/Error.hpp"
#include "engine/app/IllegalOperationError.hpp"
#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/timeline/TimelineBundle.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/ScreenNavigator.hpp"

#include <filesystem>
#include <regex>

namespace vesk::quest {
namespace {

// The assist's avatar is cached under this key instead of its charId.
constexpr int ASSIST_AVATAR_KEY = common::ClothedAvatarCache::ASSIST_KEY;

// Swaps a final ".png", in any case, for ".rqz": "field.PNG" becomes "field.rqz", while
// "field.jpg" and "field.png.bak" stay as they are.
std::string withRqzEnding(const std::string& name)
{
    static const std::regex png(R"(\.png$)", std::regex::icase);
    return std::regex_replace(name, png, ".rqz");
}

} // namespace

Quest::Quest(Services services) : services_(std::move(services))
{
    metrics::Tracker::sendScreenView(SCREEN_NAME);
    // onQuestDepart skips an assist whose key is already cached, so an avatar left from an earlier
    // quest would be taken for the new assist.
    common::ClothedAvatarCache::instance().clear(ASSIST_AVATAR_KEY);
    if (services_.juggler != nullptr) {
        group_.emplace(*services_.juggler);
    }
    // Kept apart from listeners_, which is cleared after the first loading phase, while this one
    // must last until dispose. formation_ is set just while its view is open.
    transitionOut_ = addEventListener(engine::ScreenNavigator::TRANSITION_OUT_START, [this](engine::Event&) {
        if (formation_) {
            formation_->onTransitionOutStart();
        }
    });
}

Quest::~Quest() = default;

// startPhase2 plays BGM14 from these assets, so they have to be queued in the first phase.
void Quest::enqueueSound(utils::IAssetManager& assets)
{
    assets.enqueueWithName(std::string("sound/music/quest/common/") + BGM14 + ".mp3");
    for (const char* effect : {SE_ENCOUNTER, SE_TREASURE}) {
        assets.enqueueWithName(std::string("sound/se/quest/common/") + effect + ".mp3");
    }
}

void Quest::playSE(bool done)
{
    common::SoundManager::instance().playSE(
        done ? common::SoundManager::SE_DONE : common::SoundManager::SE_CANCEL, true);
}

// showFormation and onQuestDepart later fetch FORMATION, AVATAR and FRIEND_DETAIL by id from
// assets_, so those must stay in this list.
void Quest::enqueueSspjs(sspjplayer::SspjLoaderManager& loader)
{
    for (const auto* info :
         {&common::Projects::QUEST_TOP_MENU(), &common::Projects::AREA_MAP_ARROWS(),
          &common::Projects::AREA_MAP_DETAIL(), &common::Projects::FRIEND_DETAIL(),
          &common::Projects::AVATAR(), &common::Projects::FORMATION(), &common::Projects::POPUP()}) {
        loader.addProject(*info);
    }
    common::CommonUIFrame::enqueueSspjs(loader);
    common::HealingItemDialog::enqueueSspjs(loader);
}

// Wraps a callback so that it does nothing once the screen is destroyed or disposed. It needs a
// screen already owned by a shared_ptr: in the constructor the weak pointer would be empty and the
// callback would never run.
std::function<void()> Quest::guarded(std::function<void(Quest&)> callback)
{
    return [weak = std::weak_ptr<engine::DisplayObject>(weak_from_this()), callback = std::move(callback)] {
        const auto alive = weak.lock();
        // Both tests are needed: another holder can keep a disposed screen alive.
        if (alive && !alive->disposed()) {
            callback(static_cast<Quest&>(*alive));
        }
    };
}

void Quest::initialize()
{
    engine::Component::initialize();
    if (args_) {
        screenJumpParam_ = args_->parameterAs<screenparam::ScreenJumpParam>();
        // The jump is used up here; screenJumpParam_ keeps it for the choice after loading and for
        // the area map.
        args_->clearParameter();
    }
    // Asked for early so that the reply can come in while assets load. Those who need the
    // formation wait through whenFormationReady.
    if (!Vesk::charFormation()) {
        requestFormation();
    }
    // The empty callback means that this screen does nothing itself with the reply.
    if (screenJumpParam_ && screenJumpParam_->prevScreen() == "win" && services_.channel != nullptr) {
        services_.channel->sendCommand(data::CmdGetPlayerInfo(), data::CmdGetPlayerInfo::CMD, {}, false,
                                       true);
    }
    assets_ = std::make_shared<common::LayeredAssets>(args_ ? args_->assets : nullptr);
    assets_->debugName = SCREEN_NAME;
    start(utils::AssetUtil::resolveNativeResFile(AREA_MAP_FILE));
}

void Quest::requestFormation()
{
    if (services_.channel == nullptr) {
        return;
    }
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    const int sent = services_.channel->sendCommand(
        data::CmdGetCharacterList(), data::CmdGetCharacterList::CMD,
        [weak](const std::shared_ptr<data::Message>& reply) {
            const auto alive = weak.lock();
            if (alive && !alive->disposed()) {
                static_cast<Quest&>(*alive).onFormation(reply);
            }
        },
        false, false);
    // A negative number means that the command was not sent; whenFormationReady then asks again,
    // while after Sent it just waits.
    formationRequest_ = sent < 0 ? FormationRequest::Refused : FormationRequest::Sent;
}

void Quest::onFormation(const std::shared_ptr<data::Message>& reply)
{
    const auto list = std::dynamic_pointer_cast<data::CmdGetCharacterListResp>(reply);
    if (!list) {
        return;
    }
    // Stored before the waiters run, because they read the formation from Vesk.
    Vesk::setCharFormation(model::FormationChar::fromCharacterDispList(list->characterList));
    // Taken out of the member first: a waiter may queue another one or dispose the screen, and
    // either would change the list during the loop.
    auto waiters = std::move(formationWaiters_);
    formationWaiters_.clear();
    for (auto& waiter : waiters) {
        waiter();
    }
}

// Runs the callback at once if the formation is known, otherwise after the reply, so callers must
// cope with both. Callbacks run in the order they were queued.
void Quest::whenFormationReady(std::function<void()> callback)
{
    if (Vesk::charFormation()) {
        callback();
        return;
    }
    // Queued before the request, so that a reply handled during the send would already find it.
    formationWaiters_.push_back(std::move(callback));
    if (formationRequest_ != FormationRequest::Sent) {
        requestFormation();
    }
}

void Quest::start(const std::string& areaMapUrl)
{
    if (areaMapUrl.empty()) {
        throw engine::IllegalOperationError("areaMapFileUrl is null");
    }
    areaMapUrl_ = areaMapUrl;
    // For "area.xml" this looks for "area.xmlz" beside it and prefers that file. Either one is
    // stored under AREA_MAP_XML_NAME, so the reader need not know which was loaded.
    const std::filesystem::path zipped(areaMapUrl + "z");
    assets_->enqueueWithName(std::filesystem::exists(zipped) ? zipped : std::filesystem::path(areaMapUrl),
                             std::string(AREA_MAP_XML_NAME));
    common::CommonAssets::enqueueAssets(*assets_);

    const auto bundle =
        args_ && args_->assets
            ? args_->assets->getObjectAs<engine::TimelineBundle>(std::string(Constants::LOADING_BUNDLE_NAME))
            : nullptr;
    loadingDialog_ = std::make_shared<LoadingDialog>(bundle);
    addChild(loadingDialog_);
    uiLayer_ = std::make_shared<engine::DisplayObjectContainer>();
    addChild(uiLayer_);
    timingMetrics_ = std::make_unique<metrics::TimingMetrics>(SCREEN_NAME, "assets");
    // This fires twice, once for each run of phase 1; onPhase1Complete counts them.
    listeners_.add(loadingDialog_->addEventListener(LoadingDialog::COMPLETE,
                                                    [this](engine::Event&) { onPhase1Complete(); }));
    loadingDialog_->startLoadingPhase1(*assets_);
}

// Queues what depends on the area map file, so areaMapData_ must be set first; otherwise it
// throws.
utils::IAssetManager& Quest::enqueueDynamicAssets(utils::IAssetManager& assets) const
{
    if (!areaMapData_) {
        throw engine::IllegalOperationError("The area map file has not been read");
    }
    assets.enqueueWithName(std::string("quest/common/background/") + TOP_BACKGROUND + ".jpg");
    // Stored under a fixed id, so the texture can be found without knowing the area's own file
    // name.
    assets.enqueueWithName("quest/common/background/" + withRqzEnding(areaMapData_->background()),
                           std::string(AREA_MAP_TEXTURE_ID));
    // Ids run from 1 up to and including the highest, padded to three digits: a maxIconId of 2
    // queues the icons ending in 001 and 002, and 0 queues none.
    for (int id = 1; id <= areaMapData_->maxIconId(); ++id) {
        assets.enqueueWithName("quest/common/image/map_icon/" + std::string(AreaMap::ICON_PREFIX) +
                               utils::StringUtil::zeroPad(static_cast<std::uint32_t>(id), 3) + ".rqz");
    }
    common::CharIconManager::enqueueAssets(assets);
    common::SoundManager::enqueueCommonSE(assets);
    // The healing dialog needs the wider IAssets interface and the item service; if either is not
    // there, its assets are left out and the rest still loads.
    if (auto* layered = dynamic_cast<common::IAssets*>(&assets); layered != nullptr && Vesk::isInstalled()) {
        common::HealingItemDialog::enqueueAssets(*layered, Vesk::itemService());
    }
    enqueueSound(assets);
    return assets;
}

void Quest::onPhase1Complete()
{
    // The first completion has brought the area map file: it is read, the assets it names are
    // queued and phase 1 runs again. The second completion, with those assets in, goes on to phase
    // 2.
    if (++phase1Runs_ == 1) {
        const auto xml = assets_->getXml(AREA_MAP_XML_NAME);
        areaMapData_ = AreaMapData::loadFromXml(xml ? pugi::xml_node(*xml) : pugi::xml_node(), areaMapUrl_);
        enqueueDynamicAssets(*assets_);
        loadingDialog_->startLoadingPhase1(*assets_);
        return;
    }
    listeners_.clear();
    startPhase2();
}

void Quest::startPhase2()
{
    auto& sound = common::SoundManager::instance();
    sound.removeAllAssets();
    // The manager needs this screen's assets before playBGM can find the music queued by
    // enqueueSound.
    sound.addAssets(assets_);
    sound.playBGM(BGM14, common::SoundManager::FADE_IN);
    loader_ =
        services_.makeLoader ? services_.makeLoader() : std::make_unique<sspjplayer::SspjLoaderManager>();
    enqueueSspjs(*loader_);
    // Has to follow enqueueSspjs, since it thins out the queue just filled: projects that assets_
    // already has are not loaded again.
    loader_->removeDuplicates(assets_->getAllProjects());
    loadingDialog_->startLoadingPhase2For(
        *loader_, weak_from_this(),
        [this](sspjplayer::SspjLoaderManager& loader) { onProjectsLoaded(loader); });
}

void Quest::onProjectsLoaded(sspjplayer::SspjLoaderManager& loader)
{
    removeChild(*loadingDialog_, true);
    loadingDialog_.reset();
    // The views opened below take their projects from assets_, so the results go in before either
    // is shown.
    assets_->addAllProject(loader.result());
    // Kept because the formation view, the detail menu and the departure avatars use the context
    // after the loader is gone.
    loaderContext_ = loader.context();
    // The loader runs this call: it goes once the call has returned.
    if (group_) {
        // The delayed call holds its own reference, so the reset below does not destroy the loader
        // while it is still running this method.
        group_->delayCall([held = loader_] { (void)held; }, 0);
    }
    loader_.reset();
    timingMetrics_->stopAndSend();
    charIconManager_ = std::make_unique<common::CharIconManager>(*assets_);
    if (services_.client != nullptr) {
        services_.client->reloadUserStatus();
    }
    // With a jump the top menu is skipped, so removeTopMenu must cope with there being none.
    if (screenJumpParam_) {
        onAreaMapButtonTriggered();
    } else {
        showUI();
    }
}

// Builds a new menu each time; it is called after loading and again when the formation view
// closes.
void Quest::showUI()
{
    topMenu_ = std::make_shared<QuestTopMenu>(assets_);
    menuListeners_.add(topMenu_->addEventListener(QuestTopMenu::AREA_MAP,
                                                  [this](engine::Event&) { onAreaMapButtonTriggered(); }));
    menuListeners_.add(topMenu_->addEventListener(QuestTopMenu::FORMATION,
                                                  [this](engine::Event&) { onFormationButtonTriggered(); }));
    menuListeners_.add(
        topMenu_->addEventListener(QuestTopMenu::BACK, [this](engine::Event&) { dispatchEventWith(CLOSE); }));
    // Index 0 puts the menu behind whatever else is in the layer.
    uiLayer_->addChildAt(topMenu_, 0);
    if (Vesk::isInstalled() && !Vesk::isTutorialCompleted(TUTORIAL_FLAG)) {
        if (auto* popUps = engine::PopUpManager::current()) {
            popUps->addPopUp(std::make_shared<QuestTutorial>(assets_));
        }
        // Set as the tutorial opens, so coming back from the formation does not show it again.
        Vesk::completeTutorial(TUTORIAL_FLAG);
    }
}

// Does nothing harmful when no menu is up, as when a jump opened the map directly.
void Quest::removeTopMenu()
{
    menuListeners_.clear();
    if (topMenu_) {
        uiLayer_->removeChild(*topMenu_, true);
        topMenu_.reset();
    }
}

// Waits twice, for the formation data and then for the view's own assets, and guards both
// callbacks because the screen may be disposed in between. The top menu stays up during the first
// wait.
void Quest::onFormationButtonTriggered()
{
    whenFormationReady(guarded([](Quest& screen) {
        screen.removeTopMenu();
        // Held in a member while it loads, so that dispose can release a layer the view has not
        // yet taken over.
        screen.formationLayer_ = std::make_shared<common::LayeredAssets>(screen.assets_);
        screen.formationLayer_->debugName = "formation";
        Formation::enqueueAssets(*screen.formationLayer_);
        screen.formationLayer_->loadQueue([loaded = screen.guarded([](Quest& self) {
            self.showFormation(std::move(self.formationLayer_));
        })](double ratio) {
            // The queue reports progress: 0.5 is ignored and 1 opens the view.
            if (ratio >= 1) {
                loaded();
            }
        });
    }));
}

// Takes over the layer. The caller moves it out of formationLayer_, which is then null, so dispose
// no longer touches it.
void Quest::showFormation(std::shared_ptr<common::LayeredAssets> layer)
{
    Formation::Services services;
    services.channel = services_.channel;
    services.renderer = services_.renderer;
    services.loaderContext = loaderContext_;
    formation_ = std::make_shared<Formation>(
        std::move(layer), assets_->getProject(common::Projects::FORMATION().id),
        assets_->getProject(common::Projects::AVATAR().id),
        assets_->getProject(common::Projects::FRIEND_DETAIL().id), *charIconManager_, std::move(services));
    formationListeners_.add(
        formation_->addEventListener(Formation::CLOSED, [this](engine::Event&) { onFormationEnd(); }));
    uiLayer_->addChildAt(formation_, 0);
    common::OuterFrameBase::requestMarquee(this, FORMATION_MARQUEE);
}

void Quest::onFormationEnd()
{
    // The view removes and disposes itself.
    formationListeners_.clear();
    // With this null, a transition that starts later is no longer passed to the closed view.
    formation_.reset();
    showUI();
    common::OuterFrameBase::requestMarquee(this, TOP_MENU_MARQUEE);
}

// Sends the area and banner requests together and opens the map from their joint result. The top
// menu stays until then, as onAreaList removes it. Without a client nothing happens.
void Quest::onAreaMapButtonTriggered()
{
    if (services_.client == nullptr) {
        return;
    }
    data::CmdGetBanner banner;
    banner.positions = std::vector<std::uint32_t>{BANNER_ID};
    const int areas = services_.client->sendCommand(data::CmdGetAreaList(), data::CmdGetAreaList::CMD);
    const int banners = services_.client->sendCommand(banner, data::CmdGetBanner::CMD);
    // The two send numbers tell the bundle which replies belong to it.
    auto bundle = std::make_shared<net::CommandResponseBundle>(std::vector<int>{areas, banners});
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    bundle->success([weak](const net::CommandResponseBundle::Results& results) {
        const auto alive = weak.lock();
        if (alive && !alive->disposed()) {
            static_cast<Quest&>(*alive).onAreaList(results);
        }
    });
    services_.client->collectResponses(std::move(bundle));
}

void Quest::onAreaList(const std::map<int, std::shared_ptr<data::Message>>& results)
{
    // Results are keyed by command number; a missing one gives null, and the casts below keep it
    // null.
    const auto find = [&results](int no) {
        const auto found = results.find(no);
        return found == results.end() ? nullptr : found->second;
    };
    const auto areas =
        std::dynamic_pointer_cast<data::CmdGetAreaListResp>(find(data::CmdGetAreaListResp::CMD));
    const auto banners = std::dynamic_pointer_cast<data::CmdGetBannerResp>(find(data::CmdGetBannerResp::CMD));
    // Rebuilt from each reply, so areas no longer listed disappear. Null entries are skipped, and
    // of two with the same id the later one stays. finish looks the departing area up here.
    areaInfoById_.clear();
    if (areas && areas->areaList) {
        for (const auto& area : *areas->areaList) {
            if (area) {
                areaInfoById_[area->areaId] = area;
            }
        }
    }
    removeTopMenu();
    std::shared_ptr<data::CmddBanner> banner;
    if (banners && banners->bannerMap) {
        for (const auto& [position, record] : *banners->bannerMap) {
            // The map is keyed by text, so the number is turned into text to compare: an id of 5
            // would match "5" but not "05". Without a match the banner stays null.
            if (position == std::to_string(BANNER_ID)) {
                banner = record;
            }
        }
    }
    // On a repeated request the old map is removed before the new one takes its place.
    if (areaMap_) {
        uiLayer_->removeChild(*areaMap_, true);
    }
    AreaMap::Services services;
    services.channel = services_.channel;
    services.newFlag =
        args_ && args_->assets ? args_->assets->getProject(common::Projects::NEW_FLAG().id) : nullptr;
    services.navigateToUrn = [this](const std::string& urn, const std::string& affiliation) {
        if (const auto frame = common::OuterFrameBase::findInstance(this)) {
            frame->navigateToUrn(urn, affiliation);
        }
    };
    services.detailMenu = [this] { return makeDetailMenu(); };
    // The caller's fade is used if there is one; the default hands the callback to GameUtil.
    services.fadeOut = services_.fadeOut ? services_.fadeOut : [](std::function<void()> atBlack) {
        utils::GameUtil::fadeInOut(std::move(atBlack));
    };
    mapListeners_.clear();
    areaMap_ = std::make_shared<AreaMap>(assets_, *areaMapData_, areaInfoById_, banner, CLIPPING_LEVEL,
                                         std::move(services));
    // Set before the map joins the display tree, so the jump is already there when it is added.
    areaMap_->screenJumpParam = screenJumpParam_;
    mapListeners_.add(areaMap_->addEventListener(AreaMap::DEPART, [this](engine::Event& event) {
        // An event with any other payload gives null here and is ignored.
        if (const auto* departure = std::any_cast<DepartureData>(&event.data())) {
            onQuestDepart(*departure);
        }
    }));
    uiLayer_->addChildAt(areaMap_, 0);
    common::OuterFrameBase::requestMarquee(this, AREA_MAP_MARQUEE);
}

std::shared_ptr<QuestDetailMenu> Quest::makeDetailMenu()
{
    QuestDetailMenu::Services services;
    services.assist.channel = services_.channel;
    services.assist.detail.renderer = services_.renderer;
    services.assist.detail.loaderContext = loaderContext_;
    services.final.channel = services_.channel;
    // The final step waits on the same queue as the formation button, so both share one request
    // for the party.
    services.final.whenPartyReady =
        [weak = std::weak_ptr<engine::DisplayObject>(weak_from_this())](std::function<void()> ready) {
            const auto alive = weak.lock();
            if (alive && !alive->disposed()) {
                static_cast<Quest&>(*alive).whenFormationReady(std::move(ready));
            }
        };
    return std::make_shared<QuestDetailMenu>(assets_, *charIconManager_, std::move(services));
}

// Collects the avatars missing from the cache, then builds them. With a party of 11, 12 and 13,
// where 12 is cached, and a new assist, toBuild_ holds 11, 13, assist. They are taken from the
// back, so the assist comes first and 11 last.
void Quest::onQuestDepart(DepartureData departure)
{
    departure_ = std::move(departure);
    toBuild_.clear();
    auto& cache = common::ClothedAvatarCache::instance();
    const auto base = assets_->getProject(common::Projects::AVATAR().id);
    const auto avatar = [&](std::int32_t charId, std::shared_ptr<model::CharClothes> clothes) {
        return std::make_shared<common::ClothedAvatarProject>(
            base, static_cast<int>(charId), std::move(clothes), common::Projects::AVATAR().loaderOptions,
            loaderContext_);
    };
    if (const auto party = Vesk::charFormation()) {
        for (const auto& member : *party) {
            // Empty party places are skipped, and so are characters whose avatar is already
            // cached.
            if (member && !cache.getProject(static_cast<int>(member->charId))) {
                toBuild_.push_back(avatar(static_cast<std::int32_t>(member->charId), member->clothes()));
            }
        }
    }
    if (departure_->assist && !cache.getProject(ASSIST_AVATAR_KEY)) {
        auto assist = avatar(departure_->assist->charId, departure_->assist->clothes());
        // Marks the avatar so that the load callback caches it under ASSIST_AVATAR_KEY and not
        // under its charId.
        assist->setIsAssist(true);
        toBuild_.push_back(std::move(assist));
    }
    loadNextClothedAvatarProject();
}

// Lists the keys in building order: the avatar now loading, then the waiting ones from the back.
// With 13 loading and 11 waiting the result is 13, 11.
std::vector<int> Quest::avatarsToBuild() const
{
    std::vector<int> ids;
    const auto key = [](const common::ClothedAvatarProject& avatar) {
        return avatar.isAssist() ? ASSIST_AVATAR_KEY : avatar.charId();
    };
    if (building_) {
        ids.push_back(key(*building_));
    }
    for (auto it = toBuild_.rbegin(); it != toBuild_.rend(); ++it) {
        ids.push_back(key(**it));
    }
    return ids;
}

// Loads one avatar at a time. Each successful load calls this again, and the empty list ends the
// chain in finish.
void Quest::loadNextClothedAvatarProject()
{
    if (toBuild_.empty()) {
        finish();
        return;
    }
    building_ = std::move(toBuild_.back());
    toBuild_.pop_back();
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    building_->load([weak](common::ClothedAvatarProject& built, const std::optional<std::string>& failed) {
        const auto alive = weak.lock();
        auto* screen = alive && !alive->disposed() ? static_cast<Quest*>(alive.get()) : nullptr;
        // A call from an avatar that is no longer the current one is ignored, so it cannot advance
        // the chain.
        if (screen == nullptr || screen->building_.get() != &built) {
            return;
        }
        // The avatar runs this call: it goes once the call has returned.
        screen->spent_.push_back(std::move(screen->building_));
        // Without a juggler the avatar stays in spent_ until dispose.
        if (screen->group_) {
            screen->group_->delayCall([held = std::move(screen->spent_)] { (void)held; }, 0);
            screen->spent_.clear();
        }
        // One failure ends the whole departure: the waiting avatars and the departure data are
        // dropped before the throw, so finish is not reached and a new departure starts afresh.
        if (failed) {
            screen->toBuild_.clear();
            screen->departure_.reset();
            throw engine::Error(AVATAR_FAILED);
        }
        // Cached before the next step, since that step may be finish, which leaves the screen.
        // built is still valid here because spent_ or the delayed call holds it.
        auto& cache = common::ClothedAvatarCache::instance();
        if (built.isAssist()) {
            cache.updateProject(ASSIST_AVATAR_KEY, built.project());
        } else {
            cache.update(built);
        }
        screen->loadNextClothedAvatarProject();
    });
}

// Needs departure_ to be set, which onQuestDepart does before it starts the chain.
void Quest::finish()
{
    // Moved into a local and cleared first, so nothing of this departure is left in the screen
    // when HEX_MAP goes out.
    const DepartureData departure = std::move(*departure_);
    departure_.reset();
    mapListeners_.clear();
    areaMap_.reset();
    // The area has to be in the latest area list, as its background path goes into the record; an
    // unknown area or a mission without a map name throws before any parameter is set.
    const auto area = areaInfoById_.find(departure.areaId);
    if (area == areaInfoById_.end() || !area->second) {
        throw engine::Error("");
    }
    if (departure.mission.hexMapXmlName.empty()) {
        throw engine::Error("");
    }
    auto record = std::make_shared<screenparam::HexMapScreenParam>(
        screenparam::HexMapScreenParam::PHASE_INIT, departure.processId, departure.areaId,
        departure.mission.hexMapXmlName, area->second->bgImgPath.value_or(""), -1, -1, -1,
        departure.battleData, nullptr, nullptr, departure.assist);
    // The parameter must be in place before HEX_MAP, whose listeners may change screens at once.
    if (args_) {
        args_->nextScreenParameter = std::move(record);
    }
    // Leaving may dispose the screen: the channel is taken first.
    auto* client = services_.client;
    dispatchEventWith(HEX_MAP);
    if (client != nullptr) {
        client->reloadUserStatus();
    }
}

void Quest::dispose()
{
    // A second call returns here, so nothing is released twice.
    if (disposed()) {
        return;
    }
    group_.reset();
    listeners_.clear();
    menuListeners_.clear();
    formationListeners_.clear();
    mapListeners_.clear();
    transitionOut_.reset();
    toBuild_.clear();
    // The avatar still loading is stopped from reaching the chain: with building_ null, a late
    // callback fails its identity test.
    if (building_) {
        building_->dispose();
        building_.reset();
    }
    spent_.clear();
    departure_.reset();
    // Callbacks still waiting for the formation are dropped without being run.
    formationWaiters_.clear();
    if (formationLayer_) {
        formationLayer_->dispose();
        formationLayer_.reset();
    }
    loader_.reset();
    // The display tree goes before assets_, so the views are gone when the assets they were built
    // from are released.
    engine::Component::dispose();
    if (assets_) {
        // The sound manager was given these assets in startPhase2 and has to let go of them before
        // they are disposed.
        common::SoundManager::instance().removeAssets(*assets_);
        assets_->dispose();
    }
}

} // namespace vesk::quest
