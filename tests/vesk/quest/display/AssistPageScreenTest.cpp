// The assist page, its detail and the formation's panel in the running client on the sample
// content, against the devserver: the page lists the players the devserver offers, her friends
// first, and a row takes a tap only on its drawn bar away from the detail button, which opens the
// detail with the lent character's dressed avatar; a detail left at once shows no avatar later;
// the panel of character 6 shows only that character's material.

#include "vesk/quest/QuestScreenTest.hpp"

#include "vesk/Constants.hpp"
#include "vesk/OuterFrame.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/common/avatar/Walker.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/model/data/FormationChar.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/quest/display/AreaMap.hpp"
#include "vesk/quest/display/AssistDetailView.hpp"
#include "vesk/quest/display/AssistList.hpp"
#include "vesk/quest/display/AssistListItemRenderer.hpp"
#include "vesk/quest/display/AssistSelector.hpp"
#include "vesk/quest/display/Formation.hpp"
#include "vesk/quest/display/FormationDetailDialog.hpp"
#include "vesk/quest/display/QuestDetailMenu.hpp"
#include "vesk/quest/display/QuestTopMenu.hpp"

#include "engine/display/Image.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace vesk {
namespace {

// Two of the sample players, her friends in this order.
const std::vector<std::string> FRIENDS{"5E5E0004-0000-4000-8000-000000000004",
                                       "5E5E0003-0000-4000-8000-000000000003"};
// The frames given to the client when there is no event to wait for, as before a snapshot or when
// a tap is expected to change nothing.
constexpr int FRAMES_TO_SETTLE = 30;

// The last shown object of that name below the object, in drawing order.
std::shared_ptr<engine::DisplayObject> findShown(const std::shared_ptr<engine::DisplayObject>& object,
                                                 const std::string& name)
{
    // A hidden object ends the search for all that lies below it, so a part counts as shown only
    // if its parents down from the starting object are visible too. Null is accepted and gives
    // null.
    if (!object || !object->visible()) {
        return nullptr;
    }
    std::shared_ptr<engine::DisplayObject> found = object->name() == name ? object : nullptr;
    if (const auto container = std::dynamic_pointer_cast<engine::DisplayObjectContainer>(object)) {
        // Each later match replaces the earlier one, including the object itself, so the result is
        // the part drawn on top when a name occurs more than once.
        for (const auto& child : container->children()) {
            if (auto inner = findShown(child, name)) {
                found = inner;
            }
        }
    }
    return found;
}

// The centre in the coordinates that the client's tap takes: bounds from 10 with a width of 40
// give 30.
engine::Point centreOf(const engine::DisplayObject& object)
{
    const auto bounds = object.boundsIn(nullptr);
    return {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
}

// Drives a real client against the devserver, so a step asks for something and then waits until
// the screen shows it, with why() telling the client's state if it never does. Server data is read
// and changed only through onServer(). The usual order is to enter the game, prepare the player's
// data, show the quest screen and then open the part under test from its top menu.
class AssistPageScreenTest : public quest::testing::QuestScreenTest {
protected:
    AssistPageScreenTest() : QuestScreenTest("assist_page") {}

    // The quest screen shown by its id, settled on its top menu.
    static std::shared_ptr<quest::Quest> enterQuest(e2e::HeadlessClient& client)
    {
        client.frame()->screenNavigator().showScreen(quest::Quest::SCREEN_NAME);
        std::shared_ptr<quest::Quest> screen;
        // The screen is taken only once the navigator has settled on it, and it is set back to
        // null on each try, so a screen still on its way in is not used. A failure is only noted
        // here because the function has to return a value; the callers stop if the screen is null.
        EXPECT_TRUE(client.waitUntil([&] {
            screen = client.settledScreenId() == quest::Quest::SCREEN_NAME
                         ? std::dynamic_pointer_cast<quest::Quest>(
                               client.frame()->screenNavigator().activeScreen())
                         : nullptr;
            return screen && screen->topMenu() && screen->topMenu()->opened();
        })) << why(client);
        return screen;
    }
    static void settle(e2e::HeadlessClient& client) { steps(client, FRAMES_TO_SETTLE); }
    // The sample players started on the devserver, two of them her friends.
    void seedOthers()
    {
        // Player 1 is the one the client plays, so the game must have been entered before this is
        // called. A failed ASSERT leaves only this helper, not the test that called it.
        const auto self = onServer([&] { return server().players().find(1); });
        ASSERT_TRUE(self);
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        const auto players =
            e2e::readFile(std::filesystem::path(VESK_SOURCE_DIR) / "content/devserver/players.json");
        // The players go in first, because the party's seed names them by uiid and is given the
        // player store to work with.
        onServer([&] {
            server().players().seed(players, now);
            // The friends are written in the order of FRIENDS, the order in which the page is
            // later expected to list them.
            server().party().seed(R"({"players": [{"uiid": ")" + self->uiid + R"(", "friends": [")" +
                                      FRIENDS[0] + R"(", ")" + FRIENDS[1] + R"("]}]})",
                                  server().players());
        });
    }
    [[nodiscard]] std::vector<double> friendIds()
    {
        std::vector<double> ids;
        for (const auto& uiid : FRIENDS) {
            const auto row = onServer([&] { return server().players().findByUiid(uiid); });
            // A friend the server does not know gives -1, which keeps the places of the others and
            // makes the comparison with the page fail at the right row.
            ids.push_back(row ? static_cast<double>(row->id) : -1);
        }
        return ids;
    }
    static std::vector<std::shared_ptr<model::AssistInfo>> listed(const quest::AssistSelector& page)
    {
        std::vector<std::shared_ptr<model::AssistInfo>> shown;
        for (const auto& item : page.list()->dataProvider()) {
            // The list holds its items as std::any; an item of another type would throw here
            // instead of being passed over.
            shown.push_back(std::any_cast<std::shared_ptr<model::AssistInfo>>(item));
        }
        return shown;
    }
};

TEST_F(AssistPageScreenTest,
       ThePageListsTheOfferFriendsFirstAndARowTakesATapOnlyOnItsBarAwayFromTheDetailButton)
{
    const auto client = enterGame();
    Vesk::completeTutorial(quest::Quest::TUTORIAL_FLAG);
    // The offer is made from the players on the server, so they have to be there before the page
    // asks for it.
    seedOthers();
    const auto screen = enterQuest(*client);
    ASSERT_TRUE(screen);

    // A page of its own on the area map's wizard, with the wizard's services.
    ASSERT_TRUE(tapUntil(*client, quest::QuestTopMenu::AREA_MAP_BUTTON, [&] {
        return screen->areaMap() && screen->areaMap()->opened() && screen->areaMap()->detailMenu() &&
               screen->areaMap()->detailMenu()->assistSelector();
    })) << why(*client);
    const auto wizard = screen->areaMap()->detailMenu();
    // This page is separate from the wizard's own, so its events and its choice can be watched
    // alone. It borrows the services of the wizard's page and so works against the same server.
    const auto page =
        std::make_shared<quest::AssistSelector>(*wizard, wizard->assistSelector()->pageServices());
    screen->addChild(page);
    page->validate();
    int readies = 0;
    std::vector<double> chosen;
    // Both listeners are in place before restart(), so the first ready event cannot be missed.
    const auto ready =
        page->addEventListener(quest::AssistSelector::VIEW_READY, [&](engine::Event&) { ++readies; });
    const auto done = page->addEventListener(quest::AssistSelector::VIEW_DONE, [&](engine::Event& event) {
        chosen.push_back(std::any_cast<std::shared_ptr<model::AssistInfo>>(event.data())->playerId);
    });
    page->restart();
    ASSERT_TRUE(client->waitUntil([&] { return readies == 1 && !page->list()->dataProvider().empty(); }))
        << why(*client);

    const auto offered = listed(*page);
    ASSERT_EQ(offered.size(), 5u) << "two friends and three others";
    const auto friends = friendIds();
    // The ids are compared with the server's as sorted lists: what counts here is that the same
    // players are kept, while the order was checked in the loop.
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        EXPECT_EQ(offered[i]->isFriend, i < 2) << i;
        if (i < 2) {
            EXPECT_EQ(offered[i]->playerId, friends[i]) << "friends first in their order";
        }
        EXPECT_NE(offered[i]->playerId, 1) << "never herself";
        ids.push_back(static_cast<std::int64_t>(offered[i]->playerId));
    }
    std::vector<std::int64_t> stored;
    for (const auto& offer : onServer([&] { return server().party().assistOffers(1); })) {
        stored.push_back(offer.playerId);
    }
    std::sort(ids.begin(), ids.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, ids) << "the devserver keeps what it offered";
    settle(*client);
    // Brings the rows up to date with the list before the renderers are walked.
    page->list()->validate();
    for (const auto& renderer : page->list()->activeRenderers()) {
        const auto row = std::dynamic_pointer_cast<quest::AssistListItemRenderer>(renderer);
        ASSERT_TRUE(row && row->rowPlayer());
        // The row's own index decides whether a mark is due, so the check does not depend on the
        // order in which the renderers are held.
        const bool mark =
            findShown(row->rowPlayer()->display(), quest::AssistListItemRenderer::FRIEND_MARK) != nullptr;
        EXPECT_EQ(mark, row->index() < 2) << "row " << row->index();
    }
    client->saveSnapshot(shot("page"));

    // The first row's detail button opens the detail and leaves the row unselected.
    const auto first =
        std::dynamic_pointer_cast<quest::AssistListItemRenderer>(page->list()->activeRenderers().front());
    ASSERT_TRUE(first);
    const auto detailButton =
        findShown(first->rowPlayer()->display(), quest::AssistListItemRenderer::DETAIL_BUTTON);
    ASSERT_TRUE(detailButton);
    // The tap goes to a place on the screen and not to the object, so the row below the button
    // could take it too; that is what the next checks rule out.
    const auto onButton = centreOf(*detailButton);
    client->tap(onButton.x, onButton.y);
    std::shared_ptr<quest::AssistDetailView> detail;
    // Texts and avatar need not arrive together, so both are awaited before the detail is read.
    ASSERT_TRUE(client->waitUntil([&] {
        detail = popUp<quest::AssistDetailView>(*client);
        return detail && detail->avatar() && !detail->texts().empty();
    })) << why(*client);
    // -1 means that no row is selected.
    EXPECT_EQ(page->list()->selectedIndex(), -1);
    EXPECT_TRUE(chosen.empty());

    // The detail: the lent character's dressed avatar at large, the outfit's icons in a row.
    EXPECT_FLOAT_EQ(detail->avatar()->scaleX(), static_cast<float>(Constants::AVATAR_LARGE_SCALE));
    const auto& effects = offered.front()->effects();
    // The outfit has one icon for each effect, 80 apart from the left: the third stands at ICON_X
    // + 160, all at the same height.
    ASSERT_EQ(detail->icons().size(), effects.size());
    for (std::size_t k = 0; k < detail->icons().size(); ++k) {
        EXPECT_EQ(std::pair(detail->icons()[k]->x(), detail->icons()[k]->y()),
                  std::pair(quest::AssistDetailView::ICON_X + 80 * static_cast<float>(k),
                            quest::AssistDetailView::ICON_Y));
    }
    EXPECT_TRUE(findShown(detail, quest::AssistDetailView::FRIEND_MARK));
    // All six marks are looked up, so a wrong one left showing fails the test as well as a missing
    // right one.
    for (int charId = 1; charId <= 6; ++charId) {
        EXPECT_EQ(findShown(detail, quest::AssistDetailView::sphereMark(charId)) != nullptr,
                  charId == offered.front()->charId)
            << charId;
    }
    settle(*client);
    client->saveSnapshot(shot("detail"));
    ASSERT_TRUE(tapUntil(*client, quest::AssistDetailView::BACK_BUTTON, [&] {
        return !popUp<quest::AssistDetailView>(*client);
    })) << why(*client);
    EXPECT_TRUE(chosen.empty()) << "back chooses nothing";

    // Back as soon as the third player's detail shows its content: an avatar loading late shows nowhere.
    const auto third =
        std::dynamic_pointer_cast<quest::AssistListItemRenderer>(page->list()->activeRenderers().at(2));
    ASSERT_TRUE(third);
    const auto thirdButton =
        centreOf(*findShown(third->rowPlayer()->display(), quest::AssistListItemRenderer::DETAIL_BUTTON));
    client->tap(thirdButton.x, thirdButton.y);
    std::shared_ptr<quest::AssistDetailView> early;
    // Only the texts are awaited, unlike the first time, so that the detail can be left before its
    // avatar has loaded.
    ASSERT_TRUE(client->waitUntil([&] {
        early = popUp<quest::AssistDetailView>(*client);
        return early && !early->texts().empty();
    })) << why(*client);
    ASSERT_TRUE(tapUntil(*client, quest::AssistDetailView::BACK_BUTTON, [&] {
        return !popUp<quest::AssistDetailView>(*client);
    })) << why(*client);
    // Twice the usual wait gives a late avatar time to arrive. The pointer in early keeps the
    // closed detail readable, so it can be seen that nothing was added to it.
    steps(*client, 2 * FRAMES_TO_SETTLE);
    EXPECT_FALSE(early->avatar());
    EXPECT_TRUE(chosen.empty());

    // Left of the drawn bar the row takes no tap; on the bar it is chosen.
    const auto second =
        std::dynamic_pointer_cast<quest::AssistListItemRenderer>(page->list()->activeRenderers().at(1));
    ASSERT_TRUE(second);
    const auto bar = second->rowPlayer()->display()->boundsIn(nullptr);
    const auto row = second->boundsIn(nullptr);
    // The strip must be wider than 2 for the tap to land clearly between the two edges: with the
    // row at 0 and the bar at 10 it goes to 5.
    ASSERT_GT(bar.x, row.x + 2) << "the bar leaves a strip of the row";
    client->tap((row.x + bar.x) / 2, bar.y + bar.height / 2);
    // A tap that does nothing gives no event to wait for, so a fixed number of frames passes
    // before the row is checked.
    settle(*client);
    EXPECT_EQ(page->list()->selectedIndex(), -1);
    EXPECT_TRUE(chosen.empty());
    const auto secondButton =
        findShown(second->rowPlayer()->display(), quest::AssistListItemRenderer::DETAIL_BUTTON)
            ->boundsIn(nullptr);
    // At the height of the detail button but 40 in from the bar's left end: on the bar and away
    // from the button, so the tap counts for the row.
    client->tap(bar.x + 40, secondButton.y + secondButton.height / 2);
    ASSERT_TRUE(client->waitUntil([&] { return !chosen.empty(); })) << why(*client);
    // One id in the whole list also shows that none of the earlier taps chose a player.
    EXPECT_EQ(chosen, std::vector<double>{offered[1]->playerId});
    EXPECT_EQ(page->list()->selectedIndex(), 1);
    EXPECT_FALSE(popUp<quest::AssistDetailView>(*client));
    // The page was added by the test and its listeners write to local variables, so it is removed
    // before these go out of scope.
    screen->removeChild(*page, true);
    EXPECT_TRUE(client->errors().empty()) << why(*client);
}

// Puts character 6 into the first slot before the formation is opened, then taps its walker. The
// party is changed in the client's hub only, so the test does not depend on who leads in the
// server's data.
TEST_F(AssistPageScreenTest, ThePanelOfCharacterSixShowsOnlyItsOwnMaterial)
{
    const auto client = enterGame();
    Vesk::completeTutorial(quest::Quest::TUTORIAL_FLAG);
    const auto screen = enterQuest(*client);
    ASSERT_TRUE(screen);
    // Her party as the hub holds it, character 6 leading.
    ASSERT_TRUE(client->waitUntil([] { return Vesk::charFormation().has_value(); })) << why(*client);
    // A copy of the party is changed and then set as a whole; the other slots keep their
    // characters.
    auto party = *Vesk::charFormation();
    ASSERT_EQ(party.size(), quest::Formation::SLOTS);
    party[0] = std::make_shared<model::FormationChar>(6, 12, 160, 45, 0);
    Vesk::setCharFormation(party);

    // The view exists before its characters are loaded, so the wait lasts until no slot's walker
    // is null; the first one is used right after.
    ASSERT_TRUE(tapUntil(*client, quest::QuestTopMenu::FORMATION_BUTTON, [&] {
        const auto view = screen->formation();
        return view && std::all_of(view->walkers().begin(), view->walkers().end(),
                                   [](const auto& walker) { return walker != nullptr; });
    })) << why(*client);
    const auto view = screen->formation();
    EXPECT_EQ(view->walkers()[0]->id(), 6);
    settle(*client);
    client->tapOn(*view->walkers()[0]);
    // The panel and the selection are awaited together, so the parts are not read while the panel
    // may still belong to nobody.
    ASSERT_TRUE(client->waitUntil([&] { return view->panel() && view->selectedCharId() == 6; }))
        << why(*client);
    settle(*client);
    const auto panel = view->panel();
    // The materials of the other five are looked up as well, since a panel that showed all six
    // would also contain the right one.
    for (int charId = 1; charId <= 6; ++charId) {
        const auto material = quest::FormationDetailDialog::materialPart(charId);
        EXPECT_EQ(findShown(panel, material) != nullptr, charId == 6) << material;
    }
    // The name is written out here, so the check does not rest on materialPart() alone.
    EXPECT_TRUE(findShown(panel, "formation_material_merith"));
    client->saveSnapshot(shot("panel_merith"));
    EXPECT_TRUE(client->errors().empty()) << why(*client);
}

} // namespace
} // namespace vesk
