/*
 * Runs the quest selection as one screen that owns three pages: a quest list, an assist page and a
 * final view. The pages don't call each other; each reports by event, and the handlers here store
 * the chosen mission, switch pages and set the labels, shade and stars around them. A run starts
 * with restart, goes through mission and assist choice, and ends either in DEPART with the
 * collected departure data or in HID when the menu is hidden. The pages must exist before restart,
 * since it uses the list and the area label unchecked.
 */
#include "vesk/quest/display/QuestDetailMenu.hpp"

#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/OuterFrameBase.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/quest/data/DepartureData.hpp"
#include "vesk/quest/display/QuestSelector.hpp"
#include "vesk/quest/display/detail/PartNames.hpp"
#include "vesk/quest/display/detail/TextFields.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/text/TextField.hpp"

namespace vesk::quest {
namespace {

constexpr std::uint32_t LIST_MARQUEE = 26;
constexpr std::uint32_t ASSIST_MARQUEE = 27;
constexpr float SCREEN_WIDTH = 640;
constexpr float SCREEN_HEIGHT = 1136;
constexpr float SHADE_ALPHA = 0.5F;
// The labels on the bar, right of its back button: the area or quest name, and the section title
// below it.
constexpr float AREA_LABEL_X = 130;
constexpr float AREA_LABEL_Y = 148;
constexpr float SECTION_LABEL_X = 130;
constexpr float SECTION_LABEL_Y = 182;
constexpr float LABEL_WIDTH = 420;
constexpr float LABEL_HEIGHT = 36;

std::shared_ptr<engine::TextField> label(float x, float y, std::string placeholder)
{
    auto made = detail::makeText(LABEL_WIDTH, LABEL_HEIGHT, {24, 0xFFFFFF, engine::HAlign::Left, true},
                                 std::move(placeholder));
    made->setPosition(x, y);
    made->setVisible(false);
    return made;
}

// Null assets give a null project, which the constructor accepts: both star lists then stay empty.
common::SspjBasedControl::ProjectPtr detailProject(const std::shared_ptr<common::IAssets>& assets)
{
    return assets ? assets->getProject(common::Projects::AREA_MAP_DETAIL().id) : nullptr;
}

} // namespace

QuestDetailMenu::QuestDetailMenu(std::shared_ptr<common::IAssets> assets,
                                 const common::CharIconManager& charIconManager, Services services)
    : common::SspjBasedControl(detailProject(assets)), assets_(std::move(assets)), icons_(charIconManager),
      services_(std::move(services))
{
    if (const auto pack = project ? project->getAnimePack() : nullptr) {
        starsOn_ = detail::partNamesBelow(*pack, STARS_PART, "difficulty_on");
        starsOff_ = detail::partNamesBelow(*pack, STARS_PART, "difficulty_off");
    }
    // Stars are display only, so touch is off for both sets; which of them show is decided later
    // by updateDifficultyStars.
    for (const auto* names : {&starsOn_, &starsOff_}) {
        for (const auto& name : *names) {
            auto& star = (*partsConfig)[name];
            star.visible = true;
            star.touchable = false;
        }
    }
    auto& back = (*partsConfig)[BACK_BUTTON];
    back.objectType = "button";
    back.se = std::string("se_002");
    back.event = common::ControlPart::PartCallback([this](const std::string&) { hide(); });
}

QuestDetailMenu::~QuestDetailMenu() = default;

void QuestDetailMenu::initialize()
{
    common::SspjBasedControl::initialize();
    buildPages();
    listenToPages();
}

void QuestDetailMenu::startPlayer()
{
    player->setIsAutoPlay(false);
    player->setIsRepeatMode(false);
    player->start({}, ANIME);
    player->layoutAtCenter();
}

// Index 0 and 1 put the list and shade beneath whatever the base class has already added, while
// addChild puts the final view and labels on top. Changing the order of these calls changes what
// covers what.
void QuestDetailMenu::buildPages()
{
    // Bottom to top: the list, the shade, the assist page, the bar, the final view, the labels.
    selector_ = std::make_shared<QuestSelector>(project);
    addChildAt(selector_, 0);
    shade_ = std::make_shared<engine::Quad>(SCREEN_WIDTH, SCREEN_HEIGHT, 0x000000);
    shade_->setAlpha(SHADE_ALPHA);
    shade_->setVisible(false);
    addChildAt(shade_, 1);
    assist_ = std::make_shared<AssistSelector>(*this, services_.assist);
    addChildAt(assist_, 2);
    final_ = std::make_shared<QuestDetailFinalView>(*this, services_.final);
    addChild(final_);
    areaLabel_ = label(AREA_LABEL_X, AREA_LABEL_Y, "エリア名");
    addChild(areaLabel_);
    sectionLabel_ = label(SECTION_LABEL_X, SECTION_LABEL_Y, "アシスト選択");
    addChild(sectionLabel_);
}

// Each any_cast must name exactly the type the page dispatched, because a mismatch throws
// std::bad_any_cast. The handlers capture this, so the group is cleared on dispose.
void QuestDetailMenu::listenToPages()
{
    pageListeners_.add(selector_->addEventListener(READY, [this](engine::Event&) {
        setBarShown(true);
        areaLabel_->setVisible(true);
    }));
    pageListeners_.add(selector_->addEventListener(
        DONE, [this](engine::Event& e) { onMissionChosen(std::any_cast<MissionData>(e.data())); }));
    pageListeners_.add(assist_->addEventListener(READY, [this](engine::Event&) {
        updateSectionLabel(std::string("アシスト選択"));
        areaLabel_->setText(chosen().title);
    }));
    pageListeners_.add(assist_->addEventListener(DONE, [this](engine::Event& e) {
        onAssistChosen(std::any_cast<std::shared_ptr<model::AssistInfo>>(e.data()));
    }));
    pageListeners_.add(final_->addEventListener(
        READY, [this](engine::Event& e) { onFinalReady(std::any_cast<int>(e.data())); }));
    pageListeners_.add(final_->addEventListener(
        CANCEL, [this](engine::Event& e) { onFinalCancel(std::any_cast<int>(e.data())); }));
    pageListeners_.add(final_->addEventListener(DONE, [this](engine::Event& e) {
        onStarted(std::any_cast<std::shared_ptr<data::Message>>(e.data()));
    }));
}

bool QuestDetailMenu::barShown() const
{
    return player && player->display()->visible();
}

void QuestDetailMenu::setBarShown(bool shown) const
{
    if (player) {
        player->display()->setVisible(shown);
    }
}

// Throws until a mission has been picked, so the steps after the list can't run on a stale or
// empty choice.
const MissionData& QuestDetailMenu::chosen() const
{
    if (!mission_) {
        throw engine::Error("Missing Mission");
    }
    return *mission_;
}

// Clears what the previous run left: labels, stars and the chosen mission. The bar and area label
// stay hidden until the list reports READY, so they are hidden before the list restarts; hiding
// them afterwards could undo a READY sent during that call.
void QuestDetailMenu::restart(const std::string& areaName, std::vector<MissionData> missions)
{
    areaLabel_->setVisible(false);
    areaLabel_->setText(areaName);
    updateSectionLabel(std::nullopt);
    // -1 hides both sets: no index is below it, and the unlit stars need a difficulty of at least
    // 0.
    updateDifficultyStars(-1);
    setVisible(true);
    setBarShown(false);
    mission_.reset();
    selector_->restart(std::move(missions));
    common::OuterFrameBase::requestMarquee(this, LIST_MARQUEE);
}

// No text and an empty text both hide the label, leaving its old text in place.
void QuestDetailMenu::updateSectionLabel(const std::optional<std::string>& text)
{
    if (!sectionLabel_) {
        return;
    }
    const bool shown = text && !text->empty();
    if (shown) {
        sectionLabel_->setText(*text);
    }
    sectionLabel_->setVisible(shown);
}

// Lit stars show below the difficulty and unlit ones from it upwards. With five of each and
// difficulty 3, lit 0 to 2 and unlit 3 and 4 are visible. Difficulty 0 shows only unlit stars.
void QuestDetailMenu::updateDifficultyStars(int difficulty)
{
    for (std::size_t i = 0; i < starsOff_.size(); ++i) {
        (*partsConfig)[starsOff_[i]].visible = difficulty >= 0 && static_cast<int>(i) >= difficulty;
    }
    for (std::size_t i = 0; i < starsOn_.size(); ++i) {
        (*partsConfig)[starsOn_[i]].visible = static_cast<int>(i) < difficulty;
    }
    // Redraws the current frame so that the changed part visibility shows without waiting for
    // playback.
    if (auto* anime = player ? dynamic_cast<sspjplayer::AnimePlayer*>(player->display().get()) : nullptr) {
        anime->redrawCurrentFrame();
    }
}

void QuestDetailMenu::onMissionChosen(const MissionData& mission)
{
    mission_ = mission;
    updateDifficultyStars(static_cast<int>(mission.difficulty));
    shade_->setVisible(true);
    openAssistPage();
}

// Also the way back from the item page, so the mission stays stored. The call to chosen is made
// only for its throw, before anything is shown.
void QuestDetailMenu::openAssistPage()
{
    (void)chosen();
    assist_->setVisible(true);
    assist_->restart();
    common::OuterFrameBase::requestMarquee(this, ASSIST_MARQUEE);
}

void QuestDetailMenu::onAssistChosen(const std::shared_ptr<model::AssistInfo>& assist)
{
    assist_->setVisible(false);
    updateSectionLabel(std::nullopt);
    final_->setVisible(true);
    final_->restart(assist, chosen());
}

void QuestDetailMenu::onFinalReady(int page)
{
    if (page == QuestDetailFinalView::ITEM_PAGE) {
        updateSectionLabel(std::string("お助けアイテム選択"));
    } else if (page == QuestDetailFinalView::FINAL_PAGE) {
        updateSectionLabel(std::string("最終確認"));
    } else {
        updateSectionLabel(std::nullopt);
    }
}

// Leaving the item page goes one step back to the assists, with the shade still up. Any other page
// value returns to the list, which is reactivated rather than restarted and so needs no new
// missions.
void QuestDetailMenu::onFinalCancel(int page)
{
    final_->hide();
    if (page == QuestDetailFinalView::ITEM_PAGE) {
        updateSectionLabel(std::nullopt);
        openAssistPage();
        return;
    }
    shade_->setVisible(false);
    selector_->reactivate();
    common::OuterFrameBase::requestMarquee(this, LIST_MARQUEE);
}

// The reply must be a CmdStartQuestResp; null or another type throws before DEPART is sent. A
// missing process id becomes an empty string.
void QuestDetailMenu::onStarted(const std::shared_ptr<data::Message>& reply)
{
    updateSectionLabel(std::nullopt);
    const auto started = std::dynamic_pointer_cast<data::CmdStartQuestResp>(reply);
    if (!started) {
        throw engine::Error("Missing questStartData");
    }
    DepartureData departure;
    // The assist is read from the final view, not kept here, so that view must still hold it when
    // DONE arrives.
    departure.assist = final_->selectedAssist;
    departure.mission = chosen();
    departure.battleData = started->battleData;
    departure.processId = started->processId.value_or("");
    dispatchEventWith(DEPART, false, departure);
}

// Does nothing when already hidden, so a repeated call sends no second HID. The event goes last,
// after the pages are closed and the player paused, so a listener may call restart at once.
void QuestDetailMenu::hide()
{
    if (!visible()) {
        return;
    }
    shade_->setVisible(false);
    selector_->hide();
    assist_->hide();
    final_->hide();
    if (player) {
        player->pause();
    }
    setVisible(false);
    dispatchEventWith(HID);
}

void QuestDetailMenu::dispose()
{
    // Page listeners go first, so no page event can reach this object while the base class tears
    // down.
    pageListeners_.clear();
    common::SspjBasedControl::dispose();
}

} // namespace vesk::quest
