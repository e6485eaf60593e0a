// The road fixture's quest helpers: a new player's way from the first screen to the quest screen,
// and the departure wizard played through to the board.

#include "e2e/road/RoadTest.hpp"

#include "devserver/game/PlayerStore.hpp"
#include "vesk/OuterFrame.hpp"
#include "vesk/common/display/dialog/ButtonGroupDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/placeholder/PlaceholderScreen.hpp"
#include "vesk/common/avatar/Walker.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/quest/display/AreaMap.hpp"
#include "vesk/quest/display/AssistList.hpp"
#include "vesk/quest/display/AssistSelector.hpp"
#include "vesk/quest/display/QuestDetailFinalView.hpp"
#include "vesk/quest/display/QuestDetailMenu.hpp"
#include "vesk/quest/display/QuestSelectButton.hpp"
#include "vesk/quest/display/QuestSelector.hpp"
#include "vesk/quest/display/QuestTopMenu.hpp"
#include "vesk/quest/display/QuestTutorial.hpp"
#include "vesk/quest/hexmap/HexMap.hpp"
#include "vesk/quest/hexmap/HexMapStatus.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"

#include "engine/display/text/TextField.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/ListItemRenderer.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vesk::e2e {
namespace {

constexpr const char* FOOTER_QUEST = "sm_under_quest_off_btn";
constexpr int FOREST_AREA = 1;

bool listReady(const quest::QuestDetailMenu& wizard)
{
    const auto& selector = wizard.questSelector();
    return wizard.visible() && selector && selector->counter() && selector->counter()->visible();
}

// Gives null until the page has a list with at least one active renderer and the section label is
// visible. departToTheBoard uses it both as the sign that the page is ready and as the thing to
// tap.
engine::DisplayObject* firstAssistRow(const quest::QuestDetailMenu& wizard)
{
    const auto& page = wizard.assistSelector();
    const auto& list = page ? page->list() : nullptr;
    const auto* label = wizard.sectionLabel().get();
    if (!list || list->activeRenderers().empty() || label == nullptr || !label->visible()) {
        return nullptr;
    }
    return list->activeRenderers().front().get();
}

bool itemsReady(const quest::QuestDetailMenu& wizard)
{
    return wizard.finalView() && wizard.finalView()->visible() && !wizard.finalView()->priceFields().empty();
}

// Looks only at the direct children of the pop-up root, in their order, and returns the first that
// is a Shown or derives from it. A pop-up nested deeper is not found.
template <class Shown>
std::shared_ptr<Shown> topShown(const HeadlessClient& client)
{
    for (const auto& child : client.popUps().root()->children()) {
        if (auto shown = std::dynamic_pointer_cast<Shown>(child)) {
            return shown;
        }
    }
    return nullptr;
}

bool finalReady(const quest::QuestDetailMenu& wizard)
{
    return wizard.finalView() && wizard.finalView()->finalField(quest::QuestDetailFinalView::STAMINA_FIELD);
}

} // namespace

std::shared_ptr<quest::Quest> RoadTest::questScreen(const HeadlessClient& client)
{
    return client.settledScreenId() == quest::Quest::SCREEN_NAME
               ? std::dynamic_pointer_cast<quest::Quest>(client.frame()->screenNavigator().activeScreen())
               : nullptr;
}

// Null stands for "not yet" as well as for another screen, so callers can poll it until the walker
// is visible and the board waits for a touch.
std::shared_ptr<quest::HexMap> RoadTest::readyBoard(const HeadlessClient& client)
{
    const auto board =
        client.settledScreenId() == quest::HexMap::SCREEN_NAME
            ? std::dynamic_pointer_cast<quest::HexMap>(client.frame()->screenNavigator().activeScreen())
            : nullptr;
    return board && board->walker() && board->walker()->visible() && board->wait4Touch() ? board : nullptr;
}

// The || chain does its steps in order and stops at the first that fails. The footer is tapped
// only after all of them, and the screen is returned only once no tutorial is left. A failure at
// any stage gives null.
std::shared_ptr<quest::Quest> RoadTest::reachQuestTopMenu(HeadlessClient& client)
{
    std::vector<std::string> shown;
    if (!readStoryToEnd(client) || !pickTheFirstStory(client) || !readStoryToEnd(client) ||
        !client.waitUntil([&] { return client.frame()->uiFrame()->buttonsEnabled(); }) ||
        !readThePopUps(client, shown)) {
        ADD_FAILURE() << "the stories did not lead home";
        return nullptr;
    }
    // One tap: each tap of the footer makes the screen anew.
    std::shared_ptr<quest::Quest> screen;
    const auto active = [&] {
        return std::dynamic_pointer_cast<quest::Quest>(client.frame()->screenNavigator().activeScreen());
    };
    // Tapping ends as soon as a Quest is active, even before it has settled. The wait then sets
    // screen on each poll, so the one returned is the one whose top menu opened.
    if (!tapUntil(client, FOOTER_QUEST, [&] { return active() != nullptr; }) || !client.waitUntil([&] {
            screen = questScreen(client);
            return screen && screen->topMenu() && screen->topMenu()->opened();
        })) {
        ADD_FAILURE() << "the quest screen's top menu did not open";
        return nullptr;
    }
    const bool pagedThrough = tapOnUntil(
        client,
        [&]() -> engine::DisplayObject* {
            const auto pages = topShown<quest::QuestTutorial>(client);
            return pages ? pages->nextButton().get() : nullptr;
        },
        [&] { return !topShown<quest::QuestTutorial>(client); });
    return pagedThrough ? screen : nullptr;
}

// Walks from the settled quest screen through the pages list, assist, items and final to a board
// that is ready. atPage is called with each of these names once the page can be used; if it
// returns false, the walk ends there with false and no failure is recorded. An empty atPage lets
// every page pass. slot counts from zero.
bool RoadTest::departToTheBoard(HeadlessClient& client, int areaId, std::size_t slot,
                                const std::vector<std::string>& itemToggles,
                                const std::function<bool(const std::string& page)>& atPage)
{
    const auto screen = questScreen(client);
    if (!screen) {
        return false;
    }
    // A map that already exists is not asked for again; it may still be opening, which is why
    // opened() is awaited below in either case.
    if (!screen->areaMap() && !tapUntil(client, quest::QuestTopMenu::AREA_MAP_BUTTON,
                                        [&] { return screen->areaMap() && screen->areaMap()->opened(); })) {
        return false;
    }
    const auto map = screen->areaMap();
    const auto wizard = map->detailMenu();
    const auto icon = map->iconButton(areaId);
    if (!client.waitUntil([&] { return map->opened(); }) || !wizard || !icon) {
        return false;
    }
    const auto goOn = [&](const char* page) { return !atPage || atPage(page); };
    // Each control is tapped until it has taken the tap, then the page is awaited without taps:
    // a later tap could reach what the next page shows at that place.
    const auto stuck = [&](const char* what) {
        // The assist page and its list may not exist yet when a step stalls, so both are tested,
        // and a missing list is reported as 0 players.
        const auto& page = wizard->assistSelector();
        client.saveSnapshot(std::filesystem::current_path() / "road_departure_stuck.png");
        ADD_FAILURE() << what << ": quest chosen " << wizard->mission().has_value() << ", assists shown "
                      << (page && page->visible()) << ", players "
                      << (page && page->list() ? page->list()->dataProvider().size() : 0) << ", section '"
                      << wizard->sectionLabel()->text() << "'";
        return false;
    };
    if (!tapOnUntil(
            client, [&] { return icon.get(); }, [&] { return wizard->visible(); }) ||
        !client.waitUntil([&] { return listReady(*wizard); })) {
        return stuck("the area's quest list did not open");
    }
    if (!goOn("list")) {
        return false;
    }
    // The range check stands first, so that || keeps SLOTS from being indexed past its end. A
    // mission with a value is the sign that the slot took the tap.
    if (slot >= quest::QuestSelector::SLOTS.size() ||
        !tapUntil(client, quest::QuestSelector::SLOTS[slot], [&] { return wizard->mission().has_value(); }) ||
        !client.waitUntil([&] { return firstAssistRow(*wizard) != nullptr; })) {
        return stuck("the assist page did not open");
    }
    if (!goOn("assist")) {
        return false;
    }
    const auto& view = wizard->finalView();
    if (!tapOnUntil(
            client, [&] { return firstAssistRow(*wizard); }, [&] { return view->visible(); }) ||
        !client.waitUntil([&] { return itemsReady(*wizard); })) {
        return stuck("the help items did not open");
    }
    if (!goOn("items")) {
        return false;
    }
    for (const auto& toggle : itemToggles) {
        const auto id = quest::QuestDetailFinalView::itemIdOf(toggle);
        // The selection is read again on each call. If itemIdOf yields no id for the toggle, this
        // stays false, and the walk ends in stuck once tapUntil gives up.
        const auto chosen = [&] {
            const auto items = view->selectedItems();
            return id && std::find(items.begin(), items.end(), static_cast<std::int32_t>(*id)) != items.end();
        };
        if (!tapUntil(client, toggle, chosen)) {
            return stuck("a help item was not chosen");
        }
    }
    // OK takes the item page's fields away at once.
    if (!tapUntil(client, quest::QuestDetailFinalView::OK_BUTTON,
                  [&] { return view->priceFields().empty(); }) ||
        !client.waitUntil([&] { return finalReady(*wizard); })) {
        return stuck("the final check did not open");
    }
    if (!goOn("final")) {
        return false;
    }
    // The started quest takes the final check's fields away.
    return tapUntil(client, quest::QuestDetailFinalView::GO_BUTTON, [&] { return !finalReady(*wizard); }) &&
           client.waitUntil([&] { return readyBoard(client) != nullptr; });
}

std::shared_ptr<screenparam::HexMapScreenParam> RoadTest::placeholderRecord(const HeadlessClient& client)
{
    const auto screen = std::dynamic_pointer_cast<placeholder::PlaceholderScreen>(
        client.frame()->screenNavigator().activeScreen());
    // The pointer form of any_cast gives null instead of throwing when found() holds another type.
    // The match is exact: a shared_ptr to const HexMapScreenParam would not be taken.
    const auto* record =
        screen ? std::any_cast<std::shared_ptr<screenparam::HexMapScreenParam>>(&screen->found()) : nullptr;
    return record != nullptr ? *record : nullptr;
}

bool RoadTest::leavePlaceholder(HeadlessClient& client, const std::string& event, const std::string& next)
{
    const auto active = [&] { return client.frame()->screenNavigator().activeScreen(); };
    // Holding the old screen keeps its address from being reused, so comparing it with the active
    // screen stays reliable.
    const auto from = std::dynamic_pointer_cast<placeholder::PlaceholderScreen>(active());
    if (!from || !from->button(event)) {
        ADD_FAILURE() << client.settledScreenId() << " has no " << event;
        return false;
    }
    // The id alone would not do: if next equals the id of the present screen it already matches,
    // so a different active screen is required too.
    return tapOnUntil(
        client, [&] { return from->button(event).get(); },
        [&] { return client.settledScreenId() == next && active() != from; });
}

bool RoadTest::tapBoardUntil(HeadlessClient& client, const std::function<bool()>& done)
{
    int frames = 0;
    return client.waitUntil([&] {
        if (done()) {
            return true;
        }
        // done is asked first, so nothing is tapped once it holds. The taps come on polls 20, 40,
        // 60 and so on, which leaves the board time to react in between.
        if (++frames % 20 == 0) {
            client.tap(CENTRE_X, CENTRE_Y);
        }
        return false;
    });
}

bool RoadTest::retireFromTheStopMenu(HeadlessClient& client, quest::HexMap& board)
{
    const auto menu = [&] { return topShown<common::ButtonGroupDialog>(client); };
    // The stop button may show before its bar takes taps.
    if (!tapOnUntil(
            client, [&]() -> engine::DisplayObject* { return board.statusUI()->stopButton().get(); },
            [&] { return menu() != nullptr; })) {
        return false;
    }
    const auto shown = menu();
    // Content that is missing or lacks the button gives no match, and the next poll looks again.
    // Both arms of the conditional yield a vector by value, so the loop runs over a copy. The tap
    // ends the wait, so the button is tapped once.
    const bool retired = client.waitUntil([&] {
        for (const auto& child : shown->content() ? shown->content()->children()
                                                  : std::vector<std::shared_ptr<engine::DisplayObject>>{}) {
            const auto button = std::dynamic_pointer_cast<engine::Button>(child);
            if (button && button->label() == quest::HexMap::RETIRE) {
                client.tapOn(*button);
                return true;
            }
        }
        return false;
    });
    return retired && client.waitUntil([&] {
        if (client.settledScreenId() == quest::Quest::SCREEN_NAME) {
            return true;
        }
        // The result of the tap is dropped because a tap that misses is made up for on the next
        // poll, as long as the dialog is up.
        if (topShown<common::YesNoDialog>(client)) {
            (void)client.tapObject("popup_yes_btn");
        }
        return false;
    });
}

// The six characters differ by id: id 1 gets 110 and 21 in the two derived columns, id 6 gets 160
// and 26. lender is captured by reference, so onServer has to run the lambda before this method
// returns.
void RoadTest::seedAssistPlayer()
{
    devserver::PlayerRow lender;
    lender.name = "ミナ";
    lender.nickname = "みな";
    lender.givenName = "ミナ";
    lender.rank = 5;
    lender.message = "よろしくね";
    for (std::int64_t id = 1; id <= 6; ++id) {
        lender.characters.push_back(
            {id, 5, 0, 100 + 10 * id, 20 + id, 1, id, "chara " + std::to_string(id), 0});
    }
    lender.party = {6, 1, 2, 3, 4};
    onServer([&] { server().players().create(lender); });
}

// Takes the first slot with no help items and no page callback. The screen found by the first call
// serves only as a success test; departToTheBoard looks it up again.
bool RoadTest::walkToTheBoard(HeadlessClient& client)
{
    return reachQuestTopMenu(client) && departToTheBoard(client, FOREST_AREA, 0, {});
}

} // namespace vesk::e2e
