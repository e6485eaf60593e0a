/*
 * Drives the board through callbacks: initialize takes over the arrival record and starts two
 * asset passes, then come the projects and the leader's avatar, and showUI builds the view once
 * all of that is there. From then on a tap enters walkStep, the walker's arrival event enters
 * onArrived, and walkOn leads back to walkStep until a hex ends the chain. wait4Touch_,
 * isMenuOpened_ and isBattleStarted_ decide which of these steps may act. Pages share one type
 * grid, so steps timed for the old page are cancelled when a new one loads.
 */
#include "vesk/quest/hexmap/HexMap.hpp"

#include "vesk/Constants.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/common/avatar/ClothedAvatarCache.hpp"
#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/common/avatar/Walker.hpp"
#include "vesk/common/display/CommonAssets.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/dialog/ButtonGroupDialog.hpp"
#include "vesk/common/display/dialog/VolumeSettingDialog.hpp"
#include "vesk/common/display/popup/ShowPopUp.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/metrics/TimingMetrics.hpp"
#include "vesk/metrics/Tracker.hpp"
#include "vesk/model/ICommandChannel.hpp"
#include "vesk/model/data/ChainBattleParam.hpp"
#include "vesk/model/data/ChainBattleScore.hpp"
#include "vesk/model/data/FormationChar.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/quest/display/ChainBattleTutorial.hpp"
#include "vesk/quest/display/LoadingDialog.hpp"
#include "vesk/quest/hexmap/HexMapStatus.hpp"
#include "vesk/quest/particle/HexMapParticleSystem.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/GameUtil.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/DelayedCall.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/timeline/TimelineBundle.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/ScreenNavigator.hpp"

#include <pugixml.hpp>

namespace vesk::quest {
namespace {

using screenparam::HexMapScreenParam;

// Compares addresses, not values, so it recognizes the shared HexType constants the grid points to
// and would miss a copy of one. Null means the hex is no treasure, which lets onArrived test and
// fetch the grade in one condition.
const HexType* treasureGrade(const HexType& type)
{
    for (const HexType* grade :
         {&HexType::TREASURE_COMMON, &HexType::TREASURE_R, &HexType::TREASURE_HR, &HexType::TREASURE_SR}) {
        if (grade == &type) {
            return grade;
        }
    }
    return nullptr;
}

// Expects a grade from treasureGrade: whatever is not common, R or HR is counted as SR.
void countTreasure(HexMapStatus& status, const HexType& grade)
{
    if (grade == HexType::TREASURE_COMMON) {
        status.setNumTreasureBoxCommon(status.numTreasureBoxCommon() + 1);
    } else if (grade == HexType::TREASURE_R) {
        status.setNumTreasureBoxR(status.numTreasureBoxR() + 1);
    } else if (grade == HexType::TREASURE_HR) {
        status.setNumTreasureBoxHR(status.numTreasureBoxHR() + 1);
    } else {
        status.setNumTreasureBoxSR(status.numTreasureBoxSR() + 1);
    }
}

} // namespace

HexMap::HexMap(Services services)
    : services_(std::move(services)), effectLayer_(std::make_shared<engine::DisplayObjectContainer>())
{
    metrics::Tracker::sendScreenView(SCREEN_NAME);
    // Without a juggler there is no group: delayCall then drops its callbacks, showUI makes no
    // walker and pickUp only plays its sound.
    if (services_.juggler != nullptr) {
        group_.emplace(*services_.juggler);
    }
    listeners_.add(
        addEventListener(engine::TouchEvent::TOUCH, [this](engine::Event& event) { onTouch(event); }));
    listeners_.add(addEventListener(engine::ScreenNavigator::TRANSITION_IN_COMPLETE,
                                    [this](engine::Event&) { showAvatar(); }));
    listeners_.add(addEventListener(engine::ScreenNavigator::TRANSITION_OUT_START, [this](engine::Event&) {
        if (walker_) {
            walker_->setVisible(false);
        }
    }));
}

// Defined here because the header only forward-declares TimingMetrics, and the unique_ptr holding
// it needs the complete type to destroy it.
HexMap::~HexMap() = default;

// The callback gets the screen as an argument instead of capturing it. The lock keeps the screen
// alive for the length of the call, and the cast holds because the weak pointer was taken from
// this very object.
std::function<void()> HexMap::guarded(std::function<void(HexMap&)> callback)
{
    return [weak = std::weak_ptr<engine::DisplayObject>(weak_from_this()), callback = std::move(callback)] {
        const auto alive = weak.lock();
        if (alive && !alive->disposed()) {
            callback(static_cast<HexMap&>(*alive));
        }
    };
}

void HexMap::delayCall(std::function<void(HexMap&)> callback, double delay)
{
    // The group goes in dispose, so a late request to schedule something is dropped here.
    if (group_) {
        group_->delayCall(guarded(std::move(callback)), delay);
    }
}

void HexMap::enqueueSspjs(sspjplayer::SspjLoaderManager& loader)
{
    for (const auto* info : {&common::Projects::AVATAR(), &common::Projects::BATTLE_INFO_SSCE(),
                             &common::Projects::POPUP(), &common::Projects::VOLUME_SETTING()}) {
        loader.addProject(*info);
    }
    common::ButtonGroupDialog::enqueueSspjs(loader);
}

utils::IAssetManager& HexMap::enqueueDynamicAssets(utils::IAssetManager& assets) const
{
    HexMapBase::enqueueDynamicAssets(assets);
    // The menu dialog queues its assets through the IAssets interface; a manager without it gets
    // the base class's assets alone.
    if (auto* layered = dynamic_cast<common::IAssets*>(&assets)) {
        common::ButtonGroupDialog::enqueueAssets(*layered);
    }
    return assets;
}

void HexMap::initialize()
{
    HexMapBase::initialize();
    // The record is kept until showUI, which still needs its phase, page, hex and score to resume
    // after a battle. The fields copied below outlive it and go into the next outgoing record.
    arrival_ = args_ ? args_->parameterAs<HexMapScreenParam>() : nullptr;
    if (!arrival_) {
        throw engine::Error("Not a HexMapScreenParam");
    }
    processId_ = arrival_->processId;
    areaId_ = arrival_->areaId;
    xmlName_ = arrival_->xmlName;
    battleData_ = arrival_->battleData;
    battleScore_ = arrival_->battleScore;
    hp_ = arrival_->hp;
    assist_ = arrival_->assist;
    setBackgroundTextureName(arrival_->bgImgName);
    auto layer = std::make_shared<common::LayeredAssets>(args_->assets);
    layer->debugName = SCREEN_NAME;
    setAssets(std::move(layer));
    // A name from the server stays under the board folder; a refused or missing file is no board.
    start(std::string(utils::AssetUtil::HEX_MAP_BASE_DIR) + "/" + xmlName_ + ".xmlz");
}

void HexMap::start(const std::string& boardFile)
{
    enqueueIfPresent(*assets(), boardFile, HEX_MAP_XML_ID);
    common::CommonAssets::enqueueAssets(*assets());
    // The loading dialog's timeline is taken from the assets handed in with the arguments, as this
    // screen's own layer has not loaded anything yet.
    const auto bundle =
        args_ && args_->assets
            ? args_->assets->getObjectAs<engine::TimelineBundle>(std::string(Constants::LOADING_BUNDLE_NAME))
            : nullptr;
    loadingDialog_ = std::make_shared<LoadingDialog>(bundle);
    addChild(loadingDialog_);
    timingMetrics_ = std::make_unique<metrics::TimingMetrics>(SCREEN_NAME, "assets");
    // Registered before loading starts. The same listener serves both passes of phase 1, and
    // phase1Runs_ tells them apart.
    loadListeners_.add(loadingDialog_->addEventListener(LoadingDialog::COMPLETE,
                                                        [this](engine::Event&) { onPhase1Complete(); }));
    loadingDialog_->startLoadingPhase1(*assets());
}

// Runs twice. The first call finds the board file loaded, parses it, queues the remaining assets
// and starts phase 1 again; the second call, with phase1Runs_ at 2, moves on to the projects.
void HexMap::onPhase1Complete()
{
    if (++phase1Runs_ == 1) {
        const auto xml = assets()->getXml(HEX_MAP_XML_ID);
        if (!xml) {
            throw engine::Error("No hex map XML");
        }
        hexMapData_ = HexMapData::loadFromXml(*xml);
        currentPageNum_ = 1;
        enqueueDynamicAssets(*assets());
        HexMapParticleSystem::enqueueAssets(*assets());
        common::SoundManager::enqueueCommonSE(*assets());
        Quest::enqueueSound(*assets());
        loadingDialog_->startLoadingPhase1(*assets());
        return;
    }
    // Phase 2 reports through its own callback, so the COMPLETE listener is no longer needed.
    loadListeners_.clear();
    startPhase2();
}

void HexMap::startPhase2()
{
    auto& sound = common::SoundManager::instance();
    // The previous sounds are dropped before this screen's layer is added. The music can start
    // only after that, since its sound was queued into this layer by the second pass.
    sound.removeAllAssets();
    sound.addAssets(assets());
    sound.playBGM(Quest::BGM14);
    loader_ =
        services_.makeLoader ? services_.makeLoader() : std::make_unique<sspjplayer::SspjLoaderManager>();
    enqueueSspjs(*loader_);
    // Has to follow enqueueSspjs: it takes projects the assets already hold out of the queue just
    // filled.
    loader_->removeDuplicates(assets()->getAllProjects());
    loadingDialog_->startLoadingPhase2For(
        *loader_, weak_from_this(),
        [this](sspjplayer::SspjLoaderManager& loader) { onProjectsLoaded(loader); });
}

void HexMap::onProjectsLoaded(sspjplayer::SspjLoaderManager& loader)
{
    removeChild(*loadingDialog_, true);
    loadingDialog_.reset();
    assets()->addAllProject(loader.result());
    // Taken before the loader goes, because composeAvatar builds the dressed avatar with the same
    // context.
    loaderContext_ = loader.context();
    // The loader runs this call: it goes once the call has returned.
    if (group_) {
        group_->delayCall([held = loader_] { (void)held; }, 0);
    }
    // Gives up the member's share only; the copy in the delayed lambda keeps the loader alive
    // until the scheduler has run it.
    loader_.reset();
    timingMetrics_->stopAndSend();
    prepareAvatar();
}

// A cached avatar leads straight to showUI. Otherwise the leader's record is fetched,
// composeAvatar dresses and caches the avatar, and showUI follows from there, because it takes the
// walker's project from the cache.
void HexMap::prepareAvatar()
{
    if (common::ClothedAvatarCache::instance().getProject(Vesk::leaderCharId)) {
        showUI();
        return;
    }
    const auto detail =
        services_.characterDetail ? services_.characterDetail : CharacterDetail(Vesk::getCharacterDetail);
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    detail(static_cast<std::uint32_t>(Vesk::leaderCharId),
           [weak](std::shared_ptr<model::FormationChar> leader) {
               const auto alive = weak.lock();
               if (alive && !alive->disposed() && leader) {
                   static_cast<HexMap&>(*alive).composeAvatar(*leader);
               }
           });
}

void HexMap::composeAvatar(const model::FormationChar& leader)
{
    // Held in a member because the load finishes later and nothing else here owns the project
    // meanwhile.
    composing_ = std::make_shared<common::ClothedAvatarProject>(
        assets()->getProject(common::Projects::AVATAR().id), static_cast<int>(leader.charId),
        leader.clothes(), common::Projects::AVATAR().loaderOptions, loaderContext_);
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    composing_->load([weak](common::ClothedAvatarProject& avatar, const std::optional<std::string>& failed) {
        const auto alive = weak.lock();
        if (!alive || alive->disposed()) {
            return;
        }
        auto& screen = static_cast<HexMap&>(*alive);
        if (failed) {
            throw engine::Error(AVATAR_FAILED);
        }
        // Has to come before showUI, which looks the avatar up in the cache.
        common::ClothedAvatarCache::instance().update(avatar);
        // The avatar runs this call: it goes once the call has returned.
        screen.delayCall([held = std::move(screen.composing_)](HexMap&) { (void)held; }, 0);
        screen.showUI();
    });
}

void HexMap::showUI()
{
    HexMapBase::showUI();
    // Puts the effects directly above the icons: with the icon layer at index 2 they go to 3. If
    // the icon layer is not a child, the fallback gives numChildren() - 1 + 1, the top. The walker
    // and status bar are added later and so lie above the effects.
    addChildAt(effectLayer_, childIndex(*iconLayer()).value_or(numChildren() - 1) + 1);
    reload(hexMapData_->getPage(currentPageNum_).hexes());
    const auto project = common::ClothedAvatarCache::instance().getProject(Vesk::leaderCharId);
    if (project && group_) {
        walker_ = std::make_shared<common::Walker>(
            project, sspjplayer::AnimePlayerContext{&group_->juggler(), services_.renderer}, false, false);
        // Stays hidden until showAvatar, so the avatar does not appear during the screen
        // transition.
        walker_->setVisible(false);
        listeners_.add(
            walker_->addEventListener(common::Walker::ARRIVED, [this](engine::Event&) { onArrived(); }));
        addChild(walker_);
    }
    statusUI_ = std::make_shared<HexMapStatus>(assets()->getProject(common::Projects::BATTLE_INFO_SSCE().id));
    listeners_.add(
        statusUI_->addEventListener(HexMapStatus::STOP_BUTTON, [this](engine::Event&) { onStopButton(); }));
    statusUI_->setY(STATUS_BAR_Y);
    addChild(statusUI_);
    statusUI_->initialize();
    currentHex_ = START_HEX;
    if (walker_) {
        const auto at = positionOf(currentHex_);
        walker_->moveTo(at);
    }
    // Comes after the walker and status bar are built, because resuming turns pages, moves the
    // walker and sets the score. Any other phase starts fresh on page 1.
    if (arrival_ && arrival_->phase == HexMapScreenParam::PHASE_BATTLE) {
        resumeFrom(*arrival_);
    }
    // The arrival record is used up, so both references to it are dropped; the values needed later
    // were copied in initialize.
    arrival_.reset();
    args_->clearParameter();
    wait4Touch_ = true;
}

// Replays the way to the battle without walking it. Pages are turned one at a time from page 1, so
// pageNum 3 means two changePage calls, and then the route is followed from the start hex. With a
// route S, A, B, C and the battle on B, the hexes S, A and B turn blank and routeIndex_ becomes 2,
// so the next walkStep goes to C.
void HexMap::resumeFrom(HexMapScreenParam& record)
{
    while (currentPageNum_ < record.pageNum) {
        changePage();
    }
    route_ = getRoute(START_HEX);
    routeIndex_ = 0;
    const HexPoint battleHex(record.hexQ, record.hexR);
    for (std::size_t i = 0; i < route_->size(); ++i) {
        const HexPoint& hex = (*route_)[i];
        typeGrid().putValue(hex, &HexType::BLANK);
        refreshIcon(hex);
        if (hex == battleHex) {
            routeIndex_ = static_cast<int>(i);
            break;
        }
    }
    currentHex_ = battleHex;
    if (walker_) {
        walker_->moveTo(positionOf(battleHex));
    }
    if (record.score) {
        statusUI_->setScore(*record.score);
    }
    battleScore_ = record.battleScore;
    // Moves the battle resources from the record to the board, which must either pass them on in
    // outgoing or dispose them.
    chainBattleResource_ = std::exchange(record.chainBattleParam, nullptr);
}

// The old route belongs to the old page, so it is dropped and walkStep works out a new one from
// the start hex.
void HexMap::changePage()
{
    ++currentPageNum_;
    route_.reset();
    reload(hexMapData_->getPage(currentPageNum_).hexes());
    // A pick-up still pending from the old page would otherwise blank the hex with the same
    // coordinates on the page just loaded.
    cancelEffects();
    currentHex_ = START_HEX;
    if (walker_) {
        walker_->moveTo(positionOf(currentHex_));
    }
    wait4Touch_ = true;
}

void HexMap::onTouch(engine::Event& event)
{
    const auto* touch = static_cast<engine::TouchEvent&>(event).touch(*this, engine::TouchPhase::Began);
    // One tap sets off a whole chain of steps, so taps are ignored until a battle or a new page
    // sets wait4Touch_ again. A tap the status bar consumes, such as one on its stop button, must
    // not start a walk as well.
    if (touch == nullptr || !wait4Touch_ || isBattleStarted_ || (statusUI_ && statusUI_->consumed(*touch))) {
        return;
    }
    walkStep();
}

void HexMap::walkStep()
{
    // Once a battle has started nothing walks: a late tap would pass the enemy.
    if (!walker_ || walker_->isWalking() || isBattleStarted_) {
        return;
    }
    // The route is worked out once per page and then kept. Entry 0 is the hex the avatar stands
    // on, so the increment below makes entry 1 the first one walked to.
    if (!route_) {
        route_ = getRoute(currentHex_);
        routeIndex_ = 0;
    }
    if (++routeIndex_ >= static_cast<int>(route_->size())) {
        return;
    }
    const HexPoint next = (*route_)[static_cast<std::size_t>(routeIndex_)];
    // The time grows with the distance, which keeps the speed even: a stop 2 hexes away takes 2 *
    // 0.3 = 0.6 seconds.
    walker_->walkTo(positionOf(next), HexPoint::distance(currentHex_, next) * DURATION_PER_HEX);
    // Changed only after the distance was taken from the old hex. While the avatar walks,
    // currentHex_ is already its destination, and onArrived relies on that.
    currentHex_ = next;
    wait4Touch_ = false;
}

// Decides by the type of the hex reached whether the chain goes on by itself or ends. Blank and
// treasure hexes walk on; an enemy, a boss, a page passage or the goal hands control elsewhere.
void HexMap::onArrived()
{
    // An arrival while the menu is open is not lost: it is tried again every half second until
    // resumeWalk clears the flag.
    if (isMenuOpened_) {
        delayCall([](HexMap& self) { self.onArrived(); }, ARRIVAL_RETRY);
        return;
    }
    const HexType& kind = *typeGrid().getValue(currentHex_);
    if (kind == HexType::BLANK) {
        walkOn();
    } else if (const HexType* grade = treasureGrade(kind)) {
        countTreasure(*statusUI_, *grade);
        pickUp(currentHex_);
        walkOn();
    } else if (kind == HexType::ENEMY || kind == HexType::BOSS) {
        auto& sound = common::SoundManager::instance();
        sound.stopBGM(false);
        sound.playSE(Quest::SE_ENCOUNTER);
        startBattle();
        // This alone does not let taps through: startBattle has set isBattleStarted_, which
        // onTouch and walkStep check too.
        wait4Touch_ = true;
    } else if (kind == HexType::NEXT_PAGE && currentPageNum_ < hexMapData_->maxPageNum()) {
        // wait4Touch_ is still false during the fade, so taps do nothing until changePage sets it.
        utils::GameUtil::fadeInOut(guarded([](HexMap& self) { self.changePage(); }));
    } else if (kind == HexType::GOAL) {
        reachGoal();
    } else if (kind == HexType::NEXT_PAGE) {
        // With 3 pages, a passage on page 2 turns to page 3, while one on page 3 has nowhere to
        // lead and is walked over like a blank hex.
        walkOn();
    }
}

// Goes through the scheduler, so the next step starts after the walker's arrival event has been
// handled, not inside it.
void HexMap::walkOn()
{
    delayCall([](HexMap& self) { self.walkStep(); }, WALK_ON_DELAY);
}

// The box stays in the grid and on view while the effect plays, and turns blank after 0.6 seconds.
// The avatar walks on after 0.05 seconds, so several pick-ups can be pending at once; that is why
// their calls are kept in a list.
void HexMap::pickUp(const HexPoint& hex)
{
    common::SoundManager::instance().playSE(Quest::SE_TREASURE);
    if (!group_) {
        return;
    }
    auto particle = std::make_shared<HexMapParticleSystem>(*assets(), group_->juggler());
    const auto at = positionOf(hex);
    particle->setEmitterLocation(at.x, at.y);
    effectLayer_->addChild(particle);
    particle->play();
    effectDelayedCalls_.push_back(group_->delayCall(
        guarded([hex, weakParticle = std::weak_ptr<HexMapParticleSystem>(particle)](HexMap& self) {
            if (const auto shown = weakParticle.lock()) {
                self.effectLayer_->removeChild(*shown, true);
            }
            self.typeGrid().putValue(hex, &HexType::BLANK);
            self.refreshIcon(hex);
        }),
        PICK_UP_DURATION));
}

// The calls go first, then the particles they would have removed. Since pickUp only adds to the
// list, it also holds calls that have already run until it is cleared here.
void HexMap::cancelEffects()
{
    for (const auto& call : effectDelayedCalls_) {
        if (group_) {
            group_->remove(call.get());
        }
    }
    effectDelayedCalls_.clear();
    while (effectLayer_->numChildren() > 0) {
        effectLayer_->removeChild(*effectLayer_->childAt(0), true);
    }
}

void HexMap::startBattle()
{
    // Set before the tutorial appears, so that neither taps nor the stop button act while it is
    // up.
    isBattleStarted_ = true;
    if (Vesk::isInstalled() && !Vesk::isTutorialCompleted(BATTLE_TUTORIAL_FLAG)) {
        if (auto* popUps = engine::PopUpManager::current()) {
            auto tutorial = std::make_shared<ChainBattleTutorial>(assets());
            // The battle waits until the tutorial leaves the stage. The zero delay moves the
            // hand-over out of the removal itself, as the hand-over dispatches the event that ends
            // this screen.
            listeners_.add(
                tutorial->addEventListener(engine::DisplayObject::REMOVED_FROM_STAGE, [this](engine::Event&) {
                    delayCall([](HexMap& self) { self.handOverToBattle(); }, 0);
                }));
            addPopUp(*popUps, tutorial);
            Vesk::completeTutorial(BATTLE_TUTORIAL_FLAG);
            return;
        }
    }
    handOverToBattle();
}

// Builds the record for both exits, battle and goal. It reads the score from the status bar, so
// showUI must have run.
std::shared_ptr<HexMapScreenParam> HexMap::outgoing(int phase, int hexQ, int hexR)
{
    auto record = std::make_shared<HexMapScreenParam>(phase, processId_, areaId_, xmlName_,
                                                      backgroundTextureName(), currentPageNum_, hexQ, hexR,
                                                      battleData_, statusUI_->score(), battleScore_, assist_);
    // The battle resources go with the record: the board no longer holds them.
    record->chainBattleParam = std::exchange(chainBattleResource_, nullptr);
    return record;
}

void HexMap::handOverToBattle()
{
    auto record = outgoing(HexMapScreenParam::PHASE_BATTLE, currentHex_.q, currentHex_.r);
    // The hit points are not among the values outgoing fills in; the goal's record goes without
    // them.
    record->hp = hp_;
    // Stored before the event, so the parameter is in place when a listener changes the screen.
    args_->nextScreenParameter = std::move(record);
    dispatchEventWith(BATTLE);
}

void HexMap::reachGoal()
{
    args_->nextScreenParameter = outgoing(HexMapScreenParam::PHASE_RESULT, 0, 0);
    cancelEffects();
    dispatchEventWith(WIN);
}

// Pausing the walker stops the movement, and isMenuOpened_ holds back an arrival that still comes
// in. Both last until resumeWalk, through the retire question and the volume panel too.
void HexMap::onStopButton()
{
    if (isBattleStarted_) {
        return;
    }
    isMenuOpened_ = true;
    if (walker_) {
        walker_->pause();
    }
    auto* popUps = engine::PopUpManager::current();
    auto dialog = std::make_shared<common::ButtonGroupDialog>(
        assets(), std::vector<std::string>{RETIRE, VOLUME, CANCEL});
    // The listener takes a raw pointer, because a shared one would make the dialog own itself
    // through its own listener.
    listeners_.add(dialog->addEventListener(common::SspjBasedControl::CLOSED,
                                            [this, raw = dialog.get(), popUps](engine::Event&) {
                                                // Copied before the dialog is removed and disposed;
                                                // closing without a choice counts as cancel.
                                                const std::string label = raw->result.value_or(CANCEL);
                                                if (popUps != nullptr && popUps->isPopUp(*raw)) {
                                                    popUps->removePopUp(*raw, true);
                                                }
                                                onMenuChosen(label);
                                            }));
    if (popUps != nullptr) {
        addPopUp(*popUps, dialog);
    }
}

void HexMap::onMenuChosen(const std::string& label)
{
    if (label == RETIRE) {
        auto question = std::make_shared<common::YesNoDialog>(
            assets()->getProject(common::Projects::POPUP().id), RETIRE_QUESTION);
        auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
        // Only noted for removal with the board, since showPopUp puts it up; addPopUp would add it
        // a second time.
        keepPopUp(question);
        common::showPopUp(engine::PopUpManager::current(), question, [weak](int result) {
            const auto alive = weak.lock();
            if (!alive || alive->disposed()) {
                return;
            }
            auto& self = static_cast<HexMap&>(*alive);
            if (result == common::PopUpDialogBase::RESULT_YES) {
                self.retire();
            } else {
                self.resumeWalk();
            }
        });
    } else if (label == VOLUME) {
        openVolumePanel();
    } else {
        resumeWalk();
    }
}

void HexMap::resumeWalk()
{
    if (walker_) {
        walker_->resume();
    }
    isMenuOpened_ = false;
}

void HexMap::openVolumePanel()
{
    auto* popUps = engine::PopUpManager::current();
    const auto project = assets()->getProject(common::Projects::VOLUME_SETTING().id);
    // If the panel cannot be shown, nothing would ever report its closing, so the board resumes at
    // once instead of staying paused.
    if (popUps == nullptr || !project || !group_) {
        resumeWalk();
        return;
    }
    common::VolumeSettingDialog::Options options;
    options.playerContext = sspjplayer::AnimePlayerContext{&group_->juggler(), services_.renderer};
    options.saveSetting = services_.saveSetting;
    auto dialog = std::make_shared<common::VolumeSettingDialog>(project, std::move(options));
    listeners_.add(
        dialog->addEventListener(engine::DisplayObject::REMOVED_FROM_STAGE, [this](engine::Event&) {
            // Waits for the scheduler, so the walk resumes after the panel's removal is complete.
            delayCall([](HexMap& self) { self.resumeWalk(); }, 0);
        }));
    addPopUp(*popUps, dialog);
    dialog->open();
}

void HexMap::retire()
{
    // A run retired before any battle result has no score, so a default ChainBattleScore fills the
    // request.
    data::CmdEndQuest request;
    request.questStatus = 2;
    request.processId = processId_;
    (battleScore_ ? *battleScore_ : model::ChainBattleScore()).writeTo(request);
    if (!services_.channel) {
        return;
    }
    auto weak = std::weak_ptr<engine::DisplayObject>(weak_from_this());
    // Unsent, the board stays paused and the stop button still opens the menu.
    isMenuOpened_ = true;
    services_.channel->sendCommand(
        request, data::CmdEndQuest::CMD,
        [weak](const std::shared_ptr<data::Message>&) {
            const auto alive = weak.lock();
            if (!alive || alive->disposed()) {
                return;
            }
            auto& self = static_cast<HexMap&>(*alive);
            self.args_->nextScreenParameter = std::make_shared<screenparam::ScreenJumpParam>(
                screenparam::ScreenJumpParam::buildForQuestArea(static_cast<int>(self.areaId_)));
            self.dispatchEventWith(CLOSE);
        },
        false, false);
}

void HexMap::showAvatar()
{
    if (walker_) {
        walker_->setVisible(true);
        return;
    }
    delayCall([](HexMap& self) { self.showAvatar(); }, AVATAR_RETRY);
}

// Weak references leave ownership with the pop-up manager; entries of pop-ups already gone are
// cleared out at each addition.
void HexMap::keepPopUp(const std::shared_ptr<engine::DisplayObject>& popUp)
{
    std::erase_if(popUps_, [](const auto& kept) { return kept.expired(); });
    popUps_.push_back(popUp);
}

void HexMap::addPopUp(engine::PopUpManager& popUps, const std::shared_ptr<engine::DisplayObject>& popUp)
{
    keepPopUp(popUp);
    popUps.addPopUp(popUp);
}

void HexMap::removePopUps()
{
    auto* popUps = engine::PopUpManager::current();
    // Empties the list before the loop, so a handler run by a removal cannot change what is being
    // iterated. Pop-ups closed earlier fail the checks below and are skipped.
    for (const auto& weak : std::exchange(popUps_, {})) {
        const auto shown = weak.lock();
        if (shown && popUps != nullptr && popUps->isPopUp(*shown)) {
            popUps->removePopUp(*shown, true);
        }
    }
}

void HexMap::dispose()
{
    if (disposed()) {
        return;
    }
    if (const auto& layer = assets()) {
        common::SoundManager::instance().removeAssets(*layer);
    }
    // Set only if no outgoing record took the resources along; those handed over belong to the
    // next screen.
    if (auto held = std::exchange(chainBattleResource_, nullptr)) {
        held->dispose();
    }
    // Needs the group to take back its pending calls, so it has to run before the reset.
    cancelEffects();
    group_.reset();
    // Must precede removePopUps: taking down the tutorial or volume panel would otherwise fire
    // their removal listeners on a board being torn down.
    listeners_.clear();
    loadListeners_.clear();
    // A menu, question, volume panel or tutorial still up would lie over the next screen.
    removePopUps();
    loader_.reset();
    composing_.reset();
    if (walker_) {
        walker_->dispose();
    }
    if (statusUI_) {
        statusUI_->dispose();
    }
    HexMapBase::dispose();
}

} // namespace vesk::quest
