/*
 * Runs the story menu from the category buttons down to the start of one scenario. Label ranges of
 * a single animation move between the top view and a category, while category_ tells which buttons
 * may act. Main stories go through a chapter list, the other categories through character buttons,
 * and both end in the shared scenario list. A tapped row locks that list, passes the consent,
 * stamina and key checks, and asks the server to start; SELECT then carries the reading parameters
 * out. Callbacks hold a bare this, so dispose must cut them off before the base class is torn
 * down.
 */
#include "vesk/adventure/display/StorySelector.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/adventure/display/MainStoryList.hpp"
#include "vesk/adventure/display/ScenarioListItemRenderer.hpp"
#include "vesk/common/display/OuterFrameBase.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/list/CommonSelectList.hpp"
#include "vesk/common/display/list/ITextureSource.hpp"
#include "vesk/common/display/popup/Confirmation.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/ShowPopUp.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/model/data/StorySelectorItem.hpp"
#include "vesk/screenparam/ADVScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"
#include "vesk/utils/CountDownLatch.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace vesk::adventure {
namespace {

constexpr std::int32_t MAIN = 1;
constexpr std::int32_t CHAR_ID_OTHER = 0;
constexpr const char* OTHER_BUTTON = "story_other_btn";

// Each category's button, back button, marquee position and the ranges that open and close it.
struct CategoryView {
    std::int32_t category;
    const char* button;
    const char* backButton;
    std::uint32_t marquee;
    const char* openFrom;
    const char* openTo;
    const char* backFrom;
    const char* backTo;
    int backEndOffset;
};

// The order matters beyond the lookup by number: onCategoryList pairs these entries by index with
// the reply's main, special, costume and card flags.
constexpr std::array<CategoryView, 4> CATEGORIES{{
    {1, "story_main_btn_1", "back_btn_2", 19, "main_start", "main_normal", "main_normal", "main_close", 1},
    {2, "story_SP_btn", "back_btn_3", 20, "spstory_start", "spstory_normal", "spstory_end", "main_start", 0},
    {3, "story_costume_btn", "back_btn_1", 21, "story_button_end", "character_cos_normal",
     "character_cos_end", "card_start", 0},
    {4, "story_card_btn", "back_btn_4", 22, "card_start", "card_normal", "card_end", "spstory_start", 0},
}};

constexpr const char* TOP_FROM = "story_start";
constexpr const char* TOP_TO = "story_normal";
constexpr const char* LEAVE_TOP_FROM = "story_button_end";
constexpr const char* LEAVE_TOP_TO = "character_cos_start";
constexpr std::int32_t COSTUME = 3;

// Null for a number outside the table, the top view's included, so callers with an unchecked
// category must test the result.
const CategoryView* viewOf(int category)
{
    for (const auto& view : CATEGORIES) {
        if (view.category == category) {
            return &view;
        }
    }
    return nullptr;
}

// Splits at each colon and keeps empty fields: "urn:adv:main" gives three fields, a trailing colon
// adds an empty last one, and an empty string gives one empty field.
std::vector<std::string> fieldsOf(const std::string& urn)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t colon = urn.find(':'); colon != std::string::npos; colon = urn.find(':', start)) {
        fields.push_back(urn.substr(start, colon - start));
        start = colon + 1;
    }
    fields.push_back(urn.substr(start));
    return fields;
}

// The view a jump names: "urn:adv:{word}" with at least three fields; anything else is the top.
int categoryOfJump(const std::string& urn)
{
    const auto fields = fieldsOf(urn);
    // The first field is not compared, and fields after the third are ignored: "urn:adv:cloths:5"
    // still opens category 3.
    if (fields.size() < 3 || fields[1] != "adv") {
        return StorySelector::TOP;
    }
    const std::string& word = fields[2];
    for (const auto& [name, category] : std::array<std::pair<const char*, int>, 4>{
             {{"main", 1}, {"special", 2}, {"cloths", 3}, {"card", 4}}}) {
        if (word == name) {
            return category;
        }
    }
    return StorySelector::TOP;
}

common::ControlPart button(bool decide, common::ControlPart::PartCallback action, bool visible = true)
{
    common::ControlPart part;
    part.objectType = "button";
    part.se = decide;
    part.event = std::move(action);
    // Only a hidden part sets the field; a visible one leaves it as ControlPart has it by default.
    if (!visible) {
        part.visible = false;
    }
    return part;
}

// Searches depth first and tests an object before its children, so with duplicate names the first
// one on that path wins.
engine::DisplayObject* findNamed(engine::DisplayObject& object, const std::string& name)
{
    if (object.name() == name) {
        return &object;
    }
    if (auto* container = dynamic_cast<engine::DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->children()) {
            if (auto* found = findNamed(*child, name)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Clamps rather than wraps: -5 is sent as 0, and a value above the range of data::Uint as its
// maximum.
data::Uint staminaOnTheWire(std::int64_t stamina)
{
    return static_cast<data::Uint>(
        std::clamp<std::int64_t>(stamina, 0, std::numeric_limits<data::Uint>::max()));
}

} // namespace

// One tap on a row that costs something. The latch waits for two events in either order, the stock
// reply and the reader's "yes"; only then does the stock become keyStock_ and the check start.
struct StorySelector::RowTap {
    explicit RowTap(std::shared_ptr<vesk::model::ScenarioSelectorItem> tapped) : row(std::move(tapped)) {}

    std::shared_ptr<vesk::model::ScenarioSelectorItem> row;
    utils::CountDownLatch latch{2};
    std::vector<std::shared_ptr<data::CmddItem>> stock;
    // Said "no" (or replaced): its late replies start nothing.
    bool abandoned = false;
    engine::ListenerHandle completed;
};

// The base class is built first, so the project is fetched from assets before the member takes the
// pointer over. storyService_ reads services_.channel, so services_ must be declared ahead of it
// and hold a channel.
StorySelector::StorySelector(std::shared_ptr<common::IAssets> assets, const common::ITextureSource& textures,
                             bool forceMainStory, Services services)
    : common::SspjBasedControl(assets->getProject(common::Projects::STORY().id)), assets_(std::move(assets)),
      textures_(textures), forceMainStory_(forceMainStory), services_(std::move(services)),
      storyService_(*services_.channel)
{
    configureButtons();
}

StorySelector::~StorySelector() = default;

// The callbacks test category_ at the time of the tap: a category button acts only in the top
// view, a back button only in its own category. Taps on buttons of a view that is not current
// therefore do nothing.
void StorySelector::configureButtons()
{
    for (const auto& view : CATEGORIES) {
        const int category = view.category;
        (*partsConfig)[view.button] = button(true, [this, category](const std::string&) {
            if (category_ == TOP) {
                openCategory(category);
            }
        });
        (*partsConfig)[view.backButton] = button(false, [this, category](const std::string&) {
            if (category_ == category) {
                onBack(category);
            }
        });
    }
    // The names run from story_ch01_btn to story_ch06_btn, and the sixth starts hidden.
    // onCharacterList builds the same names from the ids in the reply, so the two must stay in
    // step.
    for (std::int32_t charId = 1; charId <= 6; ++charId) {
        (*partsConfig)["story_ch0" + std::to_string(charId) + "_btn"] = button(
            true, [this, charId](const std::string&) { onCharacterTapped(charId); }, charId != 6);
    }
    (*partsConfig)[OTHER_BUTTON] =
        button(true, [this](const std::string&) { onCharacterTapped(CHAR_ID_OTHER); });
}

void StorySelector::startPlayer()
{
    player->setIsAutoPlay(false);
    player->setIsRepeatMode(false);
    player->start({}, ANIME);
    player->layoutAtCenter();
    // Made before a view opens, because putMark and belowMarks dereference it. It takes no
    // touches, so a mark lying over a button leaves the tap to the button.
    markLayer_ = std::make_shared<engine::DisplayObjectContainer>();
    markLayer_->setTouchable(false);
    addChild(markLayer_);
    // A forced main story wins over a jump parameter, and a jump that names no known category
    // falls back to the top view.
    if (forceMainStory_) {
        openCategory(MAIN);
    } else if (screenJumpParam) {
        const int category = categoryOfJump(screenJumpParam->urn());
        if (category == TOP) {
            showTopView();
        } else {
            openCategory(category);
        }
    } else {
        showTopView();
    }
}

// The guarded callback receives the control as its base type; the downcast holds because the
// object it was made from is a StorySelector.
void StorySelector::playRange(const Range& range, std::function<void(StorySelector&)> then)
{
    player->playLabel2Label(range.from, range.to, guarded([then = std::move(then)](SspjBasedControl& self) {
                                then(static_cast<StorySelector&>(self));
                            }),
                            0, range.endOffset);
}

// The second range is started from the end callback of the first, so the two never compete for the
// one player.
void StorySelector::playRanges(const Range& first, const Range& second,
                               std::function<void(StorySelector&)> then)
{
    playRange(first, [second, then = std::move(then)](StorySelector& self) { self.playRange(second, then); });
}

// Wraps a reply handler in guard_, which dispose ends. Handlers get the reply as the base message
// and must test its type themselves, since an error can come in place of the expected answer.
std::function<void(const std::shared_ptr<data::Message>&)>
StorySelector::onReply(std::function<void(StorySelector&, const std::shared_ptr<data::Message>&)> callback)
{
    return guard_.wrap([this, callback = std::move(callback)](const std::shared_ptr<data::Message>& reply) {
        callback(*this, reply);
    });
}

void StorySelector::showTopView()
{
    // Set before the range plays, so the category buttons already respond during the animation and
    // onCategoryList can tell whether its reply still fits the view.
    category_ = TOP;
    playRange({TOP_FROM, TOP_TO, 0}, [](StorySelector&) {});
    common::OuterFrameBase::requestMarquee(this, TOP_MARQUEE);
    (void)services_.channel->sendCommand(
        data::CmdGetStoryCategoryList{}, data::CmdGetStoryCategoryList::CMD,
        onReply([](StorySelector& self, const std::shared_ptr<data::Message>& reply) {
            if (const auto* flags = dynamic_cast<const data::CmdGetStoryCategoryListResp*>(reply.get())) {
                self.onCategoryList(*flags);
            }
        }));
}

void StorySelector::onCategoryList(const data::CmdGetStoryCategoryListResp& reply)
{
    const bool listShown =
        (chapterList_ && chapterList_->visible()) || (scenarioList_ && scenarioList_->visible());
    // The reply may come after the reader has moved on; its marks belong to the top view's buttons
    // and would otherwise be drawn over a list or another category.
    if (listShown || category_ != TOP) {
        return;
    }
    const std::array<bool, 4> flags{reply.mainIsNew, reply.specialIsNew, reply.costumeIsNew, reply.cardIsNew};
    for (std::size_t i = 0; i < CATEGORIES.size(); ++i) {
        if (flags[i]) {
            putMark(CATEGORIES[i].button, -300, -60);
        }
    }
}

// Changes category_ before the animation, which at once disables the other category buttons and
// enables this category's back button. An unknown number changes nothing.
void StorySelector::openCategory(int category)
{
    const CategoryView* view = viewOf(category);
    if (view == nullptr) {
        return;
    }
    category_ = category;
    removeMarks();
    common::OuterFrameBase::requestMarquee(this, view->marquee);
    const auto opened = [](StorySelector& self) { self.onCategoryOpened(); };
    // The costume range itself begins at the label where the top view is left, so it plays alone.
    // The others first play that leaving range: category 2 goes from story_button_end to
    // character_cos_start, then from spstory_start to spstory_normal.
    if (category == COSTUME) {
        playRange({view->openFrom, view->openTo, 1}, opened);
    } else {
        playRanges({LEAVE_TOP_FROM, LEAVE_TOP_TO, 0}, {view->openFrom, view->openTo, 1}, opened);
    }
}

// Main stories continue in a list, whereas the other categories show their character buttons
// within the animation and need only the marks.
void StorySelector::onCategoryOpened()
{
    if (category_ == MAIN) {
        showLists(true, false, true);
        removeMarks();
    } else {
        reloadCharacterMarks();
    }
}

// Goes up one level at a time. From the scenario list, main returns to the chapters and the others
// to the characters; from there the closing range leads to the top. With a forced main story the
// chapter list is the last level, and back does nothing there.
void StorySelector::onBack(int category)
{
    removeMarks();
    const bool scenariosShown = scenarioList_ && scenarioList_->visible();
    if (category == MAIN) {
        if (scenariosShown) {
            showLists(true, false, true);
            return;
        }
        if (forceMainStory_) {
            return;
        }
    } else if (scenariosShown) {
        showLists(false, false, true);
        reloadCharacterMarks();
        return;
    }
    if (category == MAIN) {
        showLists(false, false, true);
    }
    // The category comes from the CATEGORIES loop in configureButtons, so the view is never null
    // here. category_ keeps its value until showTopView runs at the end of the range, which keeps
    // the category buttons inactive while the view closes.
    const CategoryView& view = *viewOf(category);
    playRange({view.backFrom, view.backTo, view.backEndOffset},
              [](StorySelector& self) { self.showTopView(); });
}

void StorySelector::reloadCharacterMarks()
{
    data::CmdGetStoryList request;
    request.category = category_;
    (void)services_.channel->sendCommand(
        request, data::CmdGetStoryList::CMD,
        onReply([category = category_](StorySelector& self, const std::shared_ptr<data::Message>& reply) {
            if (const auto* list = dynamic_cast<const data::CmdGetStoryListResp*>(reply.get())) {
                self.onCharacterList(category, *list);
            }
        }));
}

void StorySelector::onCharacterList(int category, const data::CmdGetStoryListResp& reply)
{
    if (category != category_) {
        return;
    }
    // Old marks go first, so a repeated reply replaces them instead of stacking new images on top;
    // a reply without a list just clears them.
    removeMarks();
    if (!reply.storyList) {
        return;
    }
    for (const auto& entry : *reply.storyList) {
        if (!entry || !entry->isNew) {
            continue;
        }
        // Id 0 has a button name of its own; other ids go into the pattern, so 3 marks
        // story_ch03_btn. An id without such a button is skipped by putMark.
        if (entry->id == CHAR_ID_OTHER) {
            putMark(OTHER_BUTTON, -310, -40);
        } else {
            putMark("story_ch0" + std::to_string(entry->id) + "_btn", -120, -110);
        }
    }
}

void StorySelector::onCharacterTapped(std::int32_t charId)
{
    // Characters exist only in the categories numbered above MAIN, that is 2 to 4.
    if (category_ <= MAIN) {
        return;
    }
    storyService_.getCharacterScenarios(
        category_, charId, guard_.wrap([this](const vesk::model::StoryService::ScenarioList& rows) {
            if (rows.empty()) {
                showNotice(NOT_OPEN);
                return;
            }
            // Must come before the filling: showLists creates the scenario list on first use and
            // empties it on later uses, and fillScenarioList dereferences it.
            showLists(false, true, false);
            fillScenarioList(rows);
        }));
}

// Takes x and y in the part's own coordinates. Without a player, the named part or the texture, no
// mark is made.
void StorySelector::putMark(const std::string& partName, float x, float y)
{
    const auto newTexture = textures_.getTexture("new");
    engine::DisplayObject* part = player ? findNamed(*player->display(), partName) : nullptr;
    if (part == nullptr || !newTexture) {
        return;
    }
    auto mark = std::make_shared<engine::Image>(newTexture);
    // Converted through global coordinates because the mark lives in another layer. This happens
    // once, so a mark does not follow a part that moves later.
    const engine::Point at = markLayer_->globalToLocal(part->localToGlobal({x, y}));
    mark->setPosition(at.x, at.y);
    markLayer_->addChild(mark);
    marks_.emplace_back(partName, std::move(mark));
}

void StorySelector::removeMarks()
{
    for (const auto& [name, mark] : marks_) {
        mark->removeFromParent(true);
    }
    marks_.clear();
}

std::vector<std::string> StorySelector::markedParts() const
{
    std::vector<std::string> names;
    for (const auto& [name, mark] : marks_) {
        names.push_back(name);
    }
    return names;
}

// Sets both lists, the black backing and the background picture in one call, so each caller states
// the whole screen. Lists are built on first need and afterwards only hidden, and the event at the
// end tells the listener whether to show the picture.
void StorySelector::showLists(bool chapters, bool scenarios, bool picture)
{
    if (chapters) {
        if (!chapterList_) {
            chapterList_ = std::make_shared<MainStoryList>(*services_.channel);
            listListeners_.add(chapterList_->addEventListener(engine::List::CHANGE,
                                                              [this](engine::Event&) { onChapterChange(); }));
            addChildAt(chapterList_, belowMarks());
            chapterList_->reload();
        } else {
            chapterList_->setVisible(true);
            // Clears the selection so that the chapter chosen last time can be chosen again as a
            // change.
            chapterList_->setSelectedIndex(-1);
        }
    } else if (chapterList_) {
        chapterList_->setVisible(false);
    }
    if (scenarios) {
        if (!scenarioList_) {
            makeScenarioList();
        } else {
            // Drops the previous rows, which would otherwise stay on screen until the new ones
            // arrive.
            scenarioList_->resetData({});
            scenarioList_->setVisible(true);
            scenarioList_->setSelectedIndex(-1);
        }
    } else if (scenarioList_) {
        scenarioList_->setVisible(false);
    }
    // Runs after the list is built, because makeScenarioList creates the backing as well and a new
    // one needs its visibility set too.
    if (blackQuad_) {
        blackQuad_->setVisible(!picture);
    }
    dispatchEventWith(picture ? ENABLE_BG_IMAGE : DISABLE_BG_IMAGE);
}

// Inserting at the mark layer's index pushes that layer up by one. With the layer at 1, the
// backing goes to 1 and the layer to 2; the list then goes to 2, above the backing and still below
// the marks, now at 3.
std::size_t StorySelector::belowMarks() const
{
    return childIndex(*markLayer_).value_or(numChildren());
}

void StorySelector::makeScenarioList()
{
    blackQuad_ =
        std::make_shared<engine::Quad>(engine::Stage::DESIGN_WIDTH, engine::Stage::DESIGN_HEIGHT, 0x000000);
    blackQuad_->setY(BLACK_Y);
    addChildAt(blackQuad_, belowMarks());
    scenarioList_ = std::make_shared<common::CommonSelectList>();
    scenarioList_->setY(LIST_Y);
    scenarioList_->setItemRendererFactory([] { return std::make_shared<ScenarioListItemRenderer>(); });
    listListeners_.add(scenarioList_->addEventListener(engine::List::CHANGE,
                                                       [this](engine::Event&) { onScenarioChange(); }));
    addChildAt(scenarioList_, belowMarks());
}

void StorySelector::fillScenarioList(const vesk::model::StoryService::ScenarioList& rows)
{
    // Reached for a main chapter without scenarios, since onCharacterTapped handles empty rows
    // itself. Both lists are hidden, and back then leads to the top view unless the main story is
    // forced.
    if (rows.empty()) {
        showLists(false, false, true);
        return;
    }
    std::vector<std::any> items;
    items.reserve(rows.size());
    for (const auto& row : rows) {
        // The stored type must be exactly shared_ptr<ScenarioSelectorItem>: onScenarioChange and
        // the row renderer cast to it, and any_cast does not convert, not even from a pointer to
        // const.
        items.emplace_back(row);
    }
    scenarioList_->resetData(std::move(items));
}

void StorySelector::onChapterChange()
{
    const auto* item = chapterList_->selectedItem();
    const auto* chapter =
        item != nullptr ? std::any_cast<std::shared_ptr<vesk::model::StorySelectorItem>>(item) : nullptr;
    // A cleared selection has no item, so the resets to -1 start nothing.
    if (chapter == nullptr || !*chapter) {
        return;
    }
    playSound(common::SoundManager::SE_DONE);
    showLists(false, true, true);
    storyService_.getMainScenarios(
        (*chapter)->id,
        guard_.wrap([this](const vesk::model::StoryService::ScenarioList& rows) { fillScenarioList(rows); }));
}

void StorySelector::onScenarioChange()
{
    const auto* item = scenarioList_->selectedItem();
    const auto* row =
        item != nullptr ? std::any_cast<std::shared_ptr<vesk::model::ScenarioSelectorItem>>(item) : nullptr;
    if (row == nullptr || !*row || !scenarioList_->isEnabled()) {
        return;
    }
    // A copy of the shared pointer, because row points into the list's own data and the scenario
    // has to outlast whatever the handling does to the list.
    const auto tapped = *row;
    onRowTapped(tapped);
    // Without this, a second tap on the same row after a refusal would not be a change of
    // selection.
    scenarioList_->setSelectedIndex(-1);
}

// Sets both flags: onScenarioChange tests isEnabled itself, and touchable keeps touches from the
// list. Does nothing before the list exists.
void StorySelector::setListEnabled(bool enabled)
{
    if (scenarioList_) {
        scenarioList_->setIsEnabled(enabled);
        scenarioList_->setTouchable(enabled);
    }
}

// Locks the list until the tap is settled; the paths that end without a story unlock it again.
void StorySelector::onRowTapped(const std::shared_ptr<vesk::model::ScenarioSelectorItem>& row)
{
    setListEnabled(false);
    playSound(common::SoundManager::SE_DONE);
    // A free row needs neither consent nor a fresh stock: with numKeys 0, startCheck never looks
    // at keyStock_.
    if (row->numKeys == 0 && row->stamina == 0) {
        startCheck(*row);
        return;
    }
    if (tap_) {
        tap_->abandoned = true;
    }
    auto tap = std::make_shared<RowTap>(row);
    tap_ = tap;
    // The listener is in place before either event can count down. It holds the tap by raw pointer
    // because the latch belongs to the tap, and a shared pointer would keep both alive in a cycle.
    tap->completed =
        tap->latch.addEventListener(utils::CountDownLatch::COMPLETE, [this, raw = tap.get()](engine::Event&) {
            keyStock_ = raw->stock;
            startCheck(*raw->row);
        });
    fetchRowStock(tap);
    askConsent(tap);
}

void StorySelector::fetchRowStock(const std::shared_ptr<RowTap>& tap)
{
    data::CmdGetSpecifiedItems request;
    request.itemIds = std::vector<data::Uint>{static_cast<data::Uint>(tap->row->keyItemId)};
    (void)services_.channel->sendCommand(
        request, data::CmdGetSpecifiedItems::CMD,
        onReply([tap](StorySelector&, const std::shared_ptr<data::Message>& reply) {
            const auto* items = dynamic_cast<const data::CmdGetSpecifiedItemsResp*>(reply.get());
            if (tap->abandoned || items == nullptr) {
                return;
            }
            tap->stock.clear();
            if (items->recoveryItemList) {
                for (const auto& item : *items->recoveryItemList) {
                    // Null entries are dropped here because startCheck dereferences each item it
                    // searches.
                    if (item) {
                        tap->stock.push_back(item);
                    }
                }
            }
            tap->latch.countDown();
        }));
}

void StorySelector::askConsent(const std::shared_ptr<RowTap>& tap)
{
    auto dialog = std::make_shared<common::Confirmation>(
        popUpProject(), std::shared_ptr<const vesk::model::ScenarioSelectorItem>(tap->row), false);
    common::showPopUp(engine::PopUpManager::current(), dialog, guard_.wrap([this, tap](int result) {
        if (tap->abandoned) {
            return;
        }
        // Only "yes" counts down. Every other result abandons the tap, so a stock reply that comes
        // later no longer reaches the latch.
        if (result == common::PopUpDialogBase::RESULT_YES) {
            tap->latch.countDown();
            return;
        }
        tap->abandoned = true;
        setListEnabled(true);
    }));
}

// Tests stamina before keys, so a reader short of both is offered recovery first. Without a
// current status, stamina counts as 0, and only rows that cost none pass.
void StorySelector::startCheck(const vesk::model::ScenarioSelectorItem& row)
{
    const std::int64_t stamina = Vesk::currentStatus ? std::int64_t{Vesk::currentStatus->stamina} : 0;
    if (stamina < std::int64_t{row.stamina}) {
        offerRecovery();
        return;
    }
    if (row.numKeys > 0) {
        const auto held = std::find_if(keyStock_.begin(), keyStock_.end(), [&row](const auto& item) {
            return std::int64_t{item->itemId} == std::int64_t{row.keyItemId};
        });
        // A key that is not in the stock and too small a number give different notices: with 3
        // needed and 2 held, the text is the item's name followed by the suffix.
        if (held == keyStock_.end() || std::int64_t{(*held)->num} < std::int64_t{row.numKeys}) {
            showNotice(held == keyStock_.end() ? std::string(NO_KEY)
                                               : (*held)->name.value_or("") + KEY_SHORT_SUFFIX);
            setListEnabled(true);
            return;
        }
    }
    startStory(row, stamina);
}

void StorySelector::offerRecovery()
{
    auto dialog = std::make_shared<common::YesNoDialog>(popUpProject(), LOW_STAMINA);
    common::showPopUp(engine::PopUpManager::current(), dialog, guard_.wrap([this](int result) {
        // "Yes" without a recovery service counts as "no". Recovery only unlocks the list; the
        // reader taps the row again, and the check runs anew with the stamina held then.
        if (result != common::PopUpDialogBase::RESULT_YES || !services_.recoverStamina) {
            setListEnabled(true);
            return;
        }
        services_.recoverStamina(guard_.wrap([this] { setListEnabled(true); }));
    }));
}

void StorySelector::startStory(const vesk::model::ScenarioSelectorItem& row, std::int64_t stamina)
{
    // Built at the time of the request, so the link names the category the row was tapped in,
    // whatever view is current when the reply comes.
    const std::string returnLink = viewOf(category_) != nullptr
                                       ? screenparam::ScreenJumpParam::buildForStoryCategory(category_).urn()
                                       : "";
    data::CmdStartStory request;
    request.id = row.id;
    request.staminaAtRequest = staminaOnTheWire(stamina);
    (void)services_.channel->sendCommand(
        request, data::CmdStartStory::CMD,
        onReply(
            [rowId = row.id, returnLink](StorySelector& self, const std::shared_ptr<data::Message>& reply) {
                self.onStartReply(rowId, returnLink, reply);
            }));
}

// Settles the request in three ways: a started story goes on to its key stocks, a status mismatch
// reloads the status and unlocks the list for another tap, and the rest, a null reply included, is
// reported as a network error.
void StorySelector::onStartReply(const std::string& rowId, const std::string& returnLink,
                                 const std::shared_ptr<data::Message>& reply)
{
    if (const auto* started = dynamic_cast<const data::CmdStartStoryResp*>(reply.get())) {
        fetchReadingStocks(std::make_shared<screenparam::ADVScreenParam>(rowId, started->sceneList,
                                                                         started->keyList, returnLink));
        return;
    }
    if (dynamic_cast<const data::CmdErrorStatusMismatch*>(reply.get()) != nullptr) {
        reloadUserStatus();
        setListEnabled(true);
        return;
    }
    services_.channel->fireNetworkErrorEvent(reply);
}

// SELECT goes out only when param is complete: at once if the story has no keys, otherwise after
// the stock reply has filled keyStockDic. Items missing from that reply get no entry there.
void StorySelector::fetchReadingStocks(const std::shared_ptr<screenparam::ADVScreenParam>& param)
{
    std::vector<data::Uint> ids;
    for (const auto& key : param->keyList) {
        if (key) {
            ids.push_back(static_cast<data::Uint>(key->keyItemId));
        }
    }
    if (ids.empty()) {
        dispatchEventWith(SELECT, false, param);
        return;
    }
    data::CmdGetSpecifiedItems request;
    request.itemIds = std::move(ids);
    (void)services_.channel->sendCommand(
        request, data::CmdGetSpecifiedItems::CMD,
        onReply([param](StorySelector& self, const std::shared_ptr<data::Message>& reply) {
            const auto* items = dynamic_cast<const data::CmdGetSpecifiedItemsResp*>(reply.get());
            if (items == nullptr) {
                self.services_.channel->fireNetworkErrorEvent(reply);
                return;
            }
            if (items->recoveryItemList) {
                for (const auto& item : *items->recoveryItemList) {
                    if (item) {
                        param->keyStockDic[item->itemId] = static_cast<std::int32_t>(item->num);
                    }
                }
            }
            self.dispatchEventWith(SELECT, false, param);
        }));
}

void StorySelector::reloadUserStatus()
{
    (void)services_.channel->sendCommand(data::CmdGetUserStatus{}, data::CmdGetUserStatus::CMD, {}, false,
                                         true);
}

// Does not wait for the dialog or touch the list lock, so a caller that holds the lock releases it
// itself.
void StorySelector::showNotice(const std::string& message)
{
    common::showPopUp(engine::PopUpManager::current(),
                      std::make_shared<common::OkDialog>(popUpProject(), message), [](int) {});
}

common::SspjBasedControl::ProjectPtr StorySelector::popUpProject() const
{
    return assets_->getProject(common::Projects::POPUP().id);
}

void StorySelector::dispose()
{
    if (disposed()) {
        return;
    }
    // The latch listener holds this outside guard_, so its handle is dropped separately; the same
    // goes for the list listeners cleared below.
    if (tap_) {
        tap_->abandoned = true;
        tap_->completed.reset();
    }
    tap_.reset();
    guard_.end();
    listListeners_.clear();
    // Done while the mark layer still exists, before the base class disposes of the display tree.
    removeMarks();
    common::SspjBasedControl::dispose();
}

} // namespace vesk::adventure
