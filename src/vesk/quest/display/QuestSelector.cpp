/*
 * Pages a list of quests through a fixed set of slot buttons. The constructor fills the parts
 * configuration, whose factories hand each slot button back to slots_ when the player makes it.
 * restart stores the quests, plays the opening and picks a page; showPage copies that page into
 * pageMissions_, refills the slots and redraws. A tap on a page button leads back to showPage, and
 * a tap on a slot looks its quest up in pageMissions_, so that list has to match what the slots
 * show.
 */
#include "vesk/quest/display/QuestSelector.hpp"

#include "vesk/quest/display/QuestSelectButton.hpp"
#include "vesk/quest/display/detail/PartLookup.hpp"
#include "vesk/quest/display/detail/TextFields.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/display/GlowFilter.hpp"
#include "engine/ui/Component.hpp"

namespace vesk::quest {
namespace {

// The counter's box, centred between the page buttons.
constexpr float COUNTER_X = 240;
constexpr float COUNTER_Y = 948;
constexpr float COUNTER_WIDTH = 160;
constexpr float COUNTER_HEIGHT = 40;
constexpr float COUNTER_FONT_SIZE = 28;
constexpr float TITLE_FONT_SIZE = 24;
// The title label's box in a slot's own space.
const engine::Rectangle TITLE_BOUNDS{-40, -14, 380, 40};

// Rounds up: 11 quests at 5 a page give 15 / 5 = 3 pages, and 0 quests give 4 / 5 = 0. The divisor
// must not be 0.
std::size_t ceilDiv(std::size_t a, std::size_t b)
{
    return (a + b - 1) / b;
}

} // namespace

QuestSelector::QuestSelector(ProjectPtr project) : common::SspjBasedControl(std::move(project))
{
    configureSlots();
    for (const char* name : {PREV_BUTTON, NEXT_BUTTON}) {
        auto& button = (*partsConfig)[name];
        button.objectType = "button";
        button.se = std::string("se_001");
        button.event =
            common::ControlPart::PartCallback([this](const std::string& part) { onPageButton(part); });
    }
    setVisible(false);
}

QuestSelector::~QuestSelector() = default;

// Without a project the slots are still configured, but their marks and stars are left out because
// their names come from the animation pack.
void QuestSelector::configureSlots()
{
    const auto pack = project ? project->getAnimePack() : nullptr;
    for (std::size_t i = 0; i < SLOTS.size(); ++i) {
        auto& slot = (*partsConfig)[SLOTS[i]];
        // Stands in until setMission writes the quest's title.
        slot.text = "ボタン";
        slot.fontSize = TITLE_FONT_SIZE;
        slot.labelBounds = TITLE_BOUNDS;
        slot.se = std::string("se_001");
        slot.event = common::ControlPart::PartCallback([this, i](const std::string&) { onSlot(i); });
        // slots_ keeps a weak reference, so the button lives as long as its other owners hold it,
        // and slotButton gives null before it is made and after it is gone.
        slot.playerFactory = [this, i](const sspjplayer::PartAnimePlayerParams& params) {
            auto made = std::make_shared<QuestSelectButton>(params);
            slots_[i] = made;
            return made;
        };
        if (!pack) {
            continue;
        }
        const auto marks = QuestSelectButton::marksBelow(*pack, SLOTS[i]);
        std::vector<std::string> names = marks.starsOn;
        names.insert(names.end(), marks.starsOff.begin(), marks.starsOff.end());
        for (const auto& mark : {marks.newMark, marks.clearMark}) {
            if (mark) {
                names.push_back(*mark);
            }
        }
        for (const auto& name : names) {
            auto& mark = (*partsConfig)[name];
            mark.visible = true;
            // Marks and stars lie on the slot, so they are kept from taking touches themselves.
            mark.touchable = false;
        }
    }
}

void QuestSelector::initialize()
{
    common::SspjBasedControl::initialize();
    // Added after the base has initialized, which puts the counter in front of the children added
    // there.
    counter_ = detail::makeText(COUNTER_WIDTH, COUNTER_HEIGHT,
                                {COUNTER_FONT_SIZE, 0xFFFFFF, engine::HAlign::Center, true}, "0/0");
    counter_->setFilter(
        std::make_shared<engine::GlowFilter>(engine::GlowFilter::Options{0x000000, 1, 4, 4, 2}));
    counter_->setPosition(COUNTER_X, COUNTER_Y);
    counter_->setVisible(false);
    addChild(counter_);
}

void QuestSelector::startPlayer()
{
    // Sets the animation up without playing it; restart plays the opening.
    player->setIsAutoPlay(false);
    player->setIsRepeatMode(false);
    player->start({}, ANIME);
    player->layoutAtCenter();
}

std::size_t QuestSelector::pageCount() const
{
    return ceilDiv(missions_.size(), PAGE_SIZE);
}

std::shared_ptr<QuestSelectButton> QuestSelector::slotButton(std::size_t slot) const
{
    return slot < slots_.size() ? slots_[slot].lock() : nullptr;
}

std::size_t QuestSelector::openingPage(const std::vector<MissionData>& missions)
{
    // p counts from 1 and stops at the first quest not cleared, even if later ones are. With seven
    // quests and the first five cleared, p ends at 6, which is page 2; with all seven cleared it
    // stops at 7, also page 2. An empty list gives page 1, which does not exist, so restart
    // handles that case itself.
    std::size_t p = 1;
    while (p < missions.size() && missions[p - 1].isCleared) {
        ++p;
    }
    return ceilDiv(p, PAGE_SIZE);
}

void QuestSelector::restart(std::vector<MissionData> missions)
{
    missions_ = std::move(missions);
    setVisible(true);
    if (counter_) {
        counter_->setVisible(false);
    }
    if (player) {
        // The counter stays hidden during the opening and appears just before "viewReady" goes
        // out. The slots are filled and turned on below without waiting for that.
        player->playLabel2Label("_start", END_LABEL, guarded([](common::SspjBasedControl& self) {
                                    auto& list = static_cast<QuestSelector&>(self);
                                    if (list.counter_) {
                                        list.counter_->setVisible(true);
                                    }
                                    list.dispatchEventWith(VIEW_READY);
                                }),
                                0, -1);
    }
    if (missions_.empty()) {
        // No page to open: every slot hidden, no page to turn to.
        page_ = 0;
        pageMissions_.clear();
        for (std::size_t i = 0; i < PAGE_SIZE; ++i) {
            if (const auto slot = slotButton(i)) {
                slot->setMission(std::nullopt);
            }
        }
        prevEnabled_ = false;
        nextEnabled_ = false;
        applyPageButton(PREV_BUTTON, false);
        applyPageButton(NEXT_BUTTON, false);
        if (counter_) {
            counter_->setText("0/0");
        }
        redraw();
    } else {
        showPage(openingPage(missions_));
    }
    setSlotsEnabled(true);
}

void QuestSelector::showPage(std::size_t page)
{
    // Checked before any state changes, so a bad page leaves the current one in place.
    if (page < 1 || page > pageCount()) {
        throw engine::ArgumentError("page is out of range: " + std::to_string(page));
    }
    page_ = page;
    // Page 2 of seven quests runs from 5 to min(10, 7) = 7: two slots are filled, the other three
    // get no quest and hide, and the next button goes off.
    const std::size_t begin = (page - 1) * PAGE_SIZE;
    const std::size_t end = std::min(begin + PAGE_SIZE, missions_.size());
    pageMissions_.assign(missions_.begin() + static_cast<std::ptrdiff_t>(begin),
                         missions_.begin() + static_cast<std::ptrdiff_t>(end));
    prevEnabled_ = page > 1;
    nextEnabled_ = page < pageCount();
    applyPageButton(PREV_BUTTON, prevEnabled_);
    applyPageButton(NEXT_BUTTON, nextEnabled_);
    if (counter_) {
        counter_->setText(std::to_string(page) + "/" + std::to_string(pageCount()));
    }
    for (std::size_t i = 0; i < PAGE_SIZE; ++i) {
        if (const auto slot = slotButton(i)) {
            slot->setMission(i < pageMissions_.size() ? std::optional(pageMissions_[i]) : std::nullopt);
        }
    }
    redraw();
}

// Does nothing if the player, the part or its button component cannot be found; prevEnabled_ and
// nextEnabled_ hold the state regardless.
void QuestSelector::applyPageButton(const std::string& partName, bool enabled) const
{
    const auto display =
        player ? std::dynamic_pointer_cast<engine::DisplayObjectContainer>(player->display()) : nullptr;
    const auto part = display ? detail::findPart(*display, partName) : nullptr;
    const auto* partPlayer = dynamic_cast<sspjplayer::PartAnimePlayer*>(part.get());
    if (auto* button = partPlayer ? dynamic_cast<engine::Component*>(partPlayer->object().get()) : nullptr) {
        button->setIsEnabled(enabled);
    }
}

// setMission changes part settings, and the animation may be standing still, so the current frame
// is drawn again to show them.
void QuestSelector::redraw() const
{
    if (auto* anime = player ? dynamic_cast<sspjplayer::AnimePlayer*>(player->display().get()) : nullptr) {
        anime->redrawCurrentFrame();
    }
}

void QuestSelector::setSlotsEnabled(bool enabled)
{
    // The flag is kept besides the buttons' own state because a button may not exist yet; onSlot
    // tests the flag.
    slotsEnabled_ = enabled;
    for (std::size_t i = 0; i < PAGE_SIZE; ++i) {
        if (const auto slot = slotButton(i)) {
            slot->setEnabled(enabled);
        }
    }
}

void QuestSelector::reactivate()
{
    setSlotsEnabled(true);
}

// The quests and the page number stay as they are until the next restart replaces them.
void QuestSelector::hide()
{
    if (player) {
        player->pause();
    }
    if (counter_) {
        counter_->setVisible(false);
    }
    setVisible(false);
}

void QuestSelector::onPageButton(const std::string& partName)
{
    // Any name without "next" turns back. The limits are tested here too, so a tap at either end,
    // or with page_ at 0 for an empty list, changes nothing.
    if (partName.find("next") != std::string::npos) {
        if (page_ < pageCount()) {
            showPage(page_ + 1);
        }
    } else if (page_ > 1) {
        showPage(page_ - 1);
    }
}

void QuestSelector::onSlot(std::size_t slot)
{
    if (!slotsEnabled_ || slot >= pageMissions_.size()) {
        return;
    }
    // Turned off before the event goes out, so a second tap reports nothing and a listener that
    // calls reactivate at once is not overruled.
    setSlotsEnabled(false);
    dispatchEventWith(VIEW_DONE, false, pageMissions_[slot]);
}

void QuestSelector::dispose()
{
    counter_.reset();
    common::SspjBasedControl::dispose();
}

} // namespace vesk::quest
