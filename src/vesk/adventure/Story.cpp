/*
 * Runs the story menu, from loading its assets to handing over the chosen story. Loading goes in
 * two steps, first sounds and textures, then the display projects, and the menu is built only
 * after both, because its parts draw on them. What the previous screen handed over decides where
 * the selector opens and which unlock notices are queued; the notices then appear one at a time,
 * each opened by the closing of the one before. A choice is stored for the next screen before the
 * change is announced. Until the first story is done, the footer is not enabled and a hint is
 * shown.
 */
#include "vesk/adventure/Story.hpp"

#include "vesk/Constants.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/adventure/display/LoadingDialog.hpp"
#include "vesk/adventure/display/StorySelector.hpp"
#include "vesk/adventure/display/StoryTutorial.hpp"
#include "vesk/common/display/CommonAssets.hpp"
#include "vesk/common/display/CommonUIFrame.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/OuterFrameBase.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/ScreenProjectPhase.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/ShowPopUp.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/metrics/Tracker.hpp"
#include "vesk/model/ICommandChannel.hpp"
#include "vesk/model/StoryService.hpp"
#include "vesk/screenparam/ADVScreenParam.hpp"
#include "vesk/screenparam/StoryScreenParam.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "engine/display/GlowFilter.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/timeline/TimelineBundle.hpp"
#include "engine/ui/PopUpManager.hpp"

namespace vesk::adventure {
namespace {

constexpr const char* SELECT_BUTTON = "common_select_btn";
constexpr float HINT_Y = 540;
constexpr float HINT_HEIGHT = 200;

// The cell of that name in the first cell map of the project, or null.
std::shared_ptr<engine::Texture> firstMapCell(const common::SspjBasedControl::ProjectPtr& project,
                                              const std::string& name)
{
    if (!project || project->cellMaps().empty()) {
        return nullptr;
    }
    const auto cell = project->cellMaps().front()->getCell(name, false);
    return cell ? cell->texture() : nullptr;
}

std::string unlockMessage(const data::CmddHomeStoryPopup& unlocked)
{
    // A story without a name still gets a notice, with nothing between the quotation marks.
    return vesk::model::StoryService::category2name(unlocked.category) + "ストーリー\n「" +
           unlocked.storyName.value_or("") + "」\nが解禁されました！\n";
}

} // namespace

Story::Story(Services services) : services_(std::move(services))
{
    metrics::Tracker::sendScreenView(SCREEN_NAME);
    // The group exists only with a juggler, so code that delays a call must test group_ first.
    if (services_.juggler != nullptr) {
        group_.emplace(*services_.juggler);
    }
}

Story::~Story() = default;

void Story::initialize()
{
    engine::Component::initialize();
    // The screen's own assets go into this layer, set over the shared ones when arguments were
    // given. dispose() disposes the layer.
    assets_ = std::make_shared<common::LayeredAssets>(args_ ? args_->assets : nullptr);
    assets_->debugName = SCREEN_NAME;
    assets_->enqueueWithName(std::string("sound/music/common/") + BGM + ".mp3");
    common::SoundManager::enqueueCommonSE(*assets_);
    const auto bundle =
        args_ && args_->assets
            ? args_->assets->getObjectAs<engine::TimelineBundle>(std::string(Constants::LOADING_BUNDLE_NAME))
            : nullptr;
    loadingDialog_ = std::make_shared<LoadingDialog>(bundle);
    addChild(loadingDialog_);
    listeners_.add(loadingDialog_->addEventListener(LoadingDialog::COMPLETE, [this](engine::Event& event) {
        // The pointer form of any_cast gives null for any other type, so an event without an int
        // is ignored instead of throwing. Only the end of phase 2 counts here; phase 3 reports
        // through its own callbacks.
        const auto* phase = std::any_cast<int>(&event.data());
        if (phase != nullptr && *phase == 2) {
            onAssetsLoaded();
        }
    }));
    // Started last, once the dialog is on display and its listener is attached, so that COMPLETE
    // cannot be missed.
    loadingDialog_->startLoadingPhase2(*assets_);
}

void Story::onAssetsLoaded()
{
    // The phase 2 listener has done its work. buildMenu() later fills the same holder with the
    // selector's listeners.
    listeners_.clear();
    auto& sound = common::SoundManager::instance();
    sound.removeAllAssets();
    // The track was loaded into assets_, so the sound manager must have them before playBGM() asks
    // for it by name.
    sound.addAssets(assets_);
    sound.playBGM(BGM, common::SoundManager::FADE_IN);
    loader_ =
        services_.makeLoader ? services_.makeLoader() : std::make_unique<sspjplayer::SspjLoaderManager>();
    for (const auto* info : {&common::Projects::STORY(), &common::Projects::POPUP(),
                             &common::Projects::NEW_FLAG(), &common::Projects::COMMON_PARTS_SSCE()}) {
        loader_->addProject(*info);
    }
    // Runs after the list is filled, so that projects assets_ already holds can be struck from it.
    loader_->removeDuplicates(assets_->getAllProjects());
    auto phase = common::screenProjectPhase(*this, &Story::onProjectsLoaded);
    loadingDialog_->startLoadingPhase3(*loader_, std::move(phase.complete), std::move(phase.failure));
}

void Story::onProjectsLoaded(sspjplayer::SspjLoaderManager& loader)
{
    removeChild(*loadingDialog_, true);
    loadingDialog_.reset();
    // The projects must be in assets_ before buildMenu(), which looks them up there by id.
    assets_->addAllProject(loader.result());
    // The loader runs this call: it goes once the call has returned.
    if (group_) {
        // The capture is a second owner, so the reset below does not destroy the loader. The empty
        // body is enough, since holding the pointer is the call's whole purpose.
        group_->delayCall([held = loader_] { (void)held; }, 0);
    }
    loader_.reset();
    buildMenu();
}

// Children are drawn in the order they are added: picture, black cover, hint, then selector. The
// order of these steps is therefore the stacking order.
void Story::buildMenu()
{
    force1stStory_ = !Vesk::isTutorialCompleted(FIRST_STORY_FLAG);
    addBackground();
    if (force1stStory_) {
        addHint();
    }
    StorySelector::Services selection;
    selection.channel = services_.channel;
    // The wrapper supplies this screen's assets, so the selector passes only what to do
    // afterwards. Without the service its callback stays empty.
    if (services_.recoverStamina) {
        selection.recoverStamina = [recover = services_.recoverStamina, assets = assets_](
                                       std::function<void()> done) { recover(assets, std::move(done)); };
    }
    selector_ = std::make_shared<StorySelector>(assets_, *this, force1stStory_, std::move(selection));
    listeners_.add(selector_->addEventListener(
        StorySelector::DISABLE_BG_IMAGE, [this](engine::Event&) { setBackgroundImageVisibility(false); }));
    listeners_.add(selector_->addEventListener(
        StorySelector::ENABLE_BG_IMAGE, [this](engine::Event&) { setBackgroundImageVisibility(true); }));
    // Also queues the unlock notices, so it has to run before showNextPopUp() at the end.
    selector_->screenJumpParam = readHandOver();
    listeners_.add(selector_->addEventListener(StorySelector::SELECT, [this](engine::Event& event) {
        if (const auto* param = std::any_cast<std::shared_ptr<screenparam::ADVScreenParam>>(&event.data())) {
            onSelect(*param);
        }
    }));
    addChild(selector_);
    if (services_.channel) {
        (void)services_.channel->sendCommand(data::CmdGetUserStatus{}, data::CmdGetUserStatus::CMD, {}, false,
                                             true);
    }
    // While the first story is still to be done the tutorial appears on every visit, even when its
    // own flag is already set.
    if (!Vesk::isTutorialCompleted(TUTORIAL_FLAG) || force1stStory_) {
        showTutorial();
    }
    if (!force1stStory_) {
        enableFooter();
        // Shown once, as the flag is set together with the queueing. It stands behind the unlock
        // notices, so these are read before any jump it carries can empty the queue.
        if (!Vesk::isTutorialCompleted(ALL_OPEN_FLAG)) {
            Vesk::completeTutorial(ALL_OPEN_FLAG);
            popUps_.emplace_back(ALL_OPEN, ALL_OPEN_JUMP);
        }
    }
    showNextPopUp();
}

void Story::addBackground()
{
    // A missing picture is allowed: background_ stays null and setBackgroundImageVisibility()
    // tests for it.
    if (const auto picture = assets_->getTexture(common::CommonAssets::COMMON_BACKGROUND1)) {
        background_ = std::make_shared<engine::Image>(picture);
        background_->setTouchable(false);
        addChild(background_);
    }
    // A 1 by 1 quad scaled by the design size covers the whole stage. It starts hidden and takes
    // the picture's place when the selector asks for that.
    black_ = std::make_shared<engine::Quad>(1, 1, 0x000000);
    black_->setScaleX(engine::Stage::DESIGN_WIDTH);
    black_->setScaleY(engine::Stage::DESIGN_HEIGHT);
    black_->setTouchable(false);
    black_->setVisible(false);
    addChild(black_);
}

void Story::addHint()
{
    engine::TextFormat format;
    format.font = "NotoSans";
    format.size = 24;
    format.color = 0xFFFFFF;
    hint_ = std::make_shared<engine::TextField>(engine::Stage::DESIGN_WIDTH, HINT_HEIGHT, HINT, format);
    hint_->setY(HINT_Y);
    // Lets taps through to whatever lies under the text field, which spans the full width.
    hint_->setTouchable(false);
    engine::GlowFilter::Options glow;
    glow.color = 0x000000;
    glow.alpha = 1;
    glow.blurX = 4;
    glow.blurY = 4;
    glow.strength = 16;
    hint_->setFilter(std::make_shared<engine::GlowFilter>(glow));
    addChild(hint_);
}

std::shared_ptr<screenparam::ScreenJumpParam> Story::readHandOver()
{
    std::shared_ptr<screenparam::ScreenJumpParam> jump;
    if (!args_) {
        return jump;
    }
    // Two kinds of parameter are accepted: the one a finished story leaves, with a jump and
    // unlocks, or a bare jump. Any other type gives a null jump.
    if (const auto handedBack = args_->parameterAs<screenparam::StoryScreenParam>()) {
        if (handedBack->screenJump) {
            jump = std::make_shared<screenparam::ScreenJumpParam>(*handedBack->screenJump);
        }
        bool first = true;
        // An absent list becomes an empty one, so the loop does nothing.
        for (const auto& unlocked :
             handedBack->popUpInfos.value_or(std::vector<std::shared_ptr<data::CmddHomeStoryPopup>>{})) {
            if (!unlocked) {
                continue;
            }
            popUps_.emplace_back(unlockMessage(*unlocked));
            // The first unlocked story decides where the menu opens and overrides the handed-back
            // jump. For a list of null, A, B, two notices are queued and the jump leads to A's
            // category.
            if (first) {
                first = false;
                jump = std::make_shared<screenparam::ScreenJumpParam>(
                    screenparam::ScreenJumpParam::buildForStoryCategory(unlocked->category));
            }
        }
    } else {
        jump = args_->parameterAs<screenparam::ScreenJumpParam>();
    }
    // The parameter is used up here; left in place, it could bring the same notices back on a
    // later visit.
    args_->clearParameter();
    return jump;
}

void Story::showTutorial()
{
    if (auto* popUps = engine::PopUpManager::current()) {
        popUps->addPopUp(std::make_shared<StoryTutorial>(assets_));
    }
    Vesk::completeTutorial(TUTORIAL_FLAG);
}

void Story::enableFooter()
{
    const auto frame = common::OuterFrameBase::findInstance(this);
    // The screen may stand outside a frame, or the frame may have no footer, and then nothing
    // happens.
    if (const auto ui = frame ? frame->ui() : nullptr) {
        ui->setButtonsEnabled(true);
    }
}

void Story::showNextPopUp()
{
    if (popUps_.empty()) {
        return;
    }
    // A copy, because pop_front() destroys the element that front() refers to, and the dialog's
    // callback needs the item later.
    const PopUpItem item = popUps_.front();
    popUps_.pop_front();
    auto dialog =
        std::make_shared<common::OkDialog>(assets_->getProject(common::Projects::POPUP().id), item.message);
    // Closing a notice leads to the next until the queue is empty. With three notices where the
    // second has a jump, the third is never shown: the queue is cleared before leaving.
    common::showPopUp(engine::PopUpManager::current(), dialog, guard_.wrap([this, item](int) {
        if (!item.hasJump()) {
            showNextPopUp();
            return;
        }
        popUps_.clear();
        if (const auto frame = common::OuterFrameBase::findInstance(this)) {
            frame->navigateToUrn(item.jumpTo);
        }
    }));
}

// Picture and black cover are always set to opposite states, so one replaces the other.
void Story::setBackgroundImageVisibility(bool visible)
{
    if (background_) {
        background_->setVisible(visible);
    }
    if (black_) {
        black_->setVisible(!visible);
    }
}

std::shared_ptr<engine::Texture> Story::getTexture(const std::string& name) const
{
    if (!assets_) {
        return nullptr;
    }
    // The seeds are taken on the first call and not tried again, even if a project was absent, so
    // that call must come after the projects are loaded. They are stored first and so win over a
    // cell of the same name in the story project.
    if (!texturesSeeded_) {
        texturesSeeded_ = true;
        const std::pair<const char*, const sspjplayer::ProjectInfo*> seeds[] = {
            {NEW_TEXTURE, &common::Projects::NEW_FLAG()},
            {SELECT_BUTTON, &common::Projects::COMMON_PARTS_SSCE()}};
        for (const auto& [cell, info] : seeds) {
            if (auto texture = firstMapCell(assets_->getProject(info->id), cell)) {
                textures_[cell] = std::move(texture);
            }
        }
    }
    if (const auto kept = textures_.find(name); kept != textures_.end()) {
        return kept->second;
    }
    const auto story = assets_->getProject(common::Projects::STORY().id);
    const auto cell = story ? story->findCell(name) : nullptr;
    // A miss is not remembered; the next call for that name searches the project again.
    if (!cell || !cell->texture()) {
        return nullptr;
    }
    textures_[name] = cell->texture();
    return cell->texture();
}

void Story::onSelect(const std::shared_ptr<screenparam::ADVScreenParam>& param)
{
    // Adventure refuses its home button by this flag, so the compulsory first story cannot be left
    // that way.
    param->disableExitButton = force1stStory_;
    if (args_) {
        // Stored before ADV is dispatched, as its listener may switch screens during the call.
        args_->nextScreenParameter = param;
    }
    dispatchEventWith(ADV);
}

void Story::dispose()
{
    if (disposed()) {
        return;
    }
    // Delayed calls, guarded callbacks and listeners end first, so that none of them reaches a
    // screen already partly taken down.
    group_.reset();
    guard_.end();
    listeners_.clear();
    loader_.reset();
    popUps_.clear();
    engine::Component::dispose();
    if (assets_) {
        // The sound manager lets go of the assets before they are disposed, so it is not left with
        // sounds that are gone.
        common::SoundManager::instance().removeAssets(*assets_);
        assets_->dispose();
    }
}

} // namespace vesk::adventure
