// The assist page on a stub host: the list request at each opening and reload, the order of the
// offered players, a choice by row or through the detail, a send that fails; the detail's marks,
// texts and buttons; and the effect icons of an outfit.

#include "vesk/quest/display/AssistSelector.hpp"

#include "vesk/common/avatar/CharIconManager.hpp"
#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/StockedAssets.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/model/FakeCommandChannel.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/quest/display/AssistDetailView.hpp"
#include "vesk/quest/display/AssistList.hpp"
#include "vesk/quest/display/AssistListItemRenderer.hpp"
#include "vesk/quest/display/FormationDetailDialog.hpp"
#include "vesk/quest/display/IAssistHost.hpp"
#include "vesk/quest/display/StubAssistHost.hpp"
#include "vesk/sspjplayer/data/Cell.hpp"
#include "vesk/sspjplayer/data/CellMap.hpp"
#include "vesk/sspjplayer/data/Project.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/display/GlTestContext.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Texture.hpp"

#include <string>
#include <vector>

namespace vesk::quest {
namespace {

// Each record gets the same figures apart from the id, the name, the friend flag and the points,
// so a test can tell players apart by id and still expect fixed texts in the detail.
std::shared_ptr<data::CmddAssist> assist(double playerId, bool isFriend)
{
    auto record = std::make_shared<data::CmddAssist>();
    record->playerId = playerId;
    // The cast to int keeps decimals out of the name: 20.0 becomes "P20", where to_string on the
    // double would give "P20.000000".
    record->name = "P" + std::to_string(static_cast<int>(playerId));
    record->isFriend = isFriend;
    record->characterId = 3;
    record->level = 7;
    record->hp = 210;
    record->atk = 44;
    record->playerRank = 12;
    record->acquiringFriendPt = isFriend ? 20 : 10;
    record->profileMessage = "hello";
    return record;
}

// Friends and others by player id; a negative count leaves that list out.
std::shared_ptr<data::CmdGetAssistListResp> offer(int friends, int others)
{
    auto reply = std::make_shared<data::CmdGetAssistListResp>();
    if (friends >= 0) {
        // The list is made present before the loop, so a count of 0 sends an empty list while -1
        // sends none at all; the page has to cope with both.
        reply->assistFriendList.emplace();
        for (int i = 0; i < friends; ++i) {
            // Friends count up from 10 and others from 20, so up to ten friends an id also tells
            // which list the player came from.
            reply->assistFriendList->push_back(assist(10 + i, true));
        }
    }
    if (others >= 0) {
        reply->assistRandomList.emplace();
        for (int i = 0; i < others; ++i) {
            reply->assistRandomList->push_back(assist(20 + i, false));
        }
    }
    return reply;
}

// Fixture for the selector page. The stage, the pop-up manager and the record of fake players are
// inherited; page() opens a selector on them and gathers what it announces in chosen and readies.
class AssistTest : public common::testing::ControlTest {
protected:
    AssistTest()
    {
        for (const auto* project : {&common::Projects::AREA_MAP_DETAIL(), &common::Projects::FRIEND_DETAIL(),
                                    &common::Projects::POPUP()}) {
            assets->stockProject(project->id);
        }
        // The empty deleter matters: popUps belongs to the fixture, so the installed pointer must
        // not delete it.
        engine::PopUpManager::install(std::shared_ptr<engine::PopUpManager>(&popUps, [](auto*) {}));
    }
    ~AssistTest() override
    {
        // Pop-ups are removed while the manager is still installed; then the global pointer is
        // dropped, before the base class destroys the popUps it refers to.
        popUps.removeAllPopUps(true);
        engine::PopUpManager::install(nullptr);
        stage->removeChildren(true);
    }

    // Puts a new selector on the stage without opening it, so a test calls restart() itself. A
    // second call in the same test points pagePlayer, done and ready at the new page, while chosen
    // and readies keep counting.
    std::shared_ptr<AssistSelector> page()
    {
        auto made = std::make_shared<AssistSelector>(host, AssistSelector::Services{channel, {}});
        stage->addChild(made);
        made->validate();
        // Taken right after validation, because the last entry of players changes as soon as a row
        // or a pop-up makes a player of its own.
        pagePlayer = players.back();
        done = made->addEventListener(AssistSelector::VIEW_DONE, [this](engine::Event& event) {
            // any_cast needs the exact type, so an event carrying anything but a shared AssistInfo
            // throws here.
            chosen.push_back(std::any_cast<std::shared_ptr<model::AssistInfo>>(event.data())->playerId);
        });
        ready = made->addEventListener(AssistSelector::VIEW_READY, [this](engine::Event&) { ++readies; });
        return made;
    }
    // Reads the ids from the list's data and not from its rows, so the result does not depend on
    // which rows have been drawn.
    static std::vector<double> listed(const AssistSelector& selector)
    {
        std::vector<double> ids;
        for (const auto& item : selector.list()->dataProvider()) {
            ids.push_back(std::any_cast<std::shared_ptr<model::AssistInfo>>(item)->playerId);
        }
        return ids;
    }
    [[nodiscard]] int requests() const
    {
        // Filters by command number, and a send that fails is counted as well. The count runs over
        // the whole test unless the test clears channel->sent.
        return static_cast<int>(
            std::count_if(channel->sent.begin(), channel->sent.end(),
                          [](const auto& sent) { return sent.commandNo == data::CmdGetAssistList::CMD; }));
    }
    template <class T>
    [[nodiscard]] std::shared_ptr<T> popUp() const
    {
        // Looks at direct children of the pop-up root and gives the first that is a T; null means
        // no such pop-up is open.
        for (const auto& child : popUps.root()->children()) {
            if (auto found = std::dynamic_pointer_cast<T>(child)) {
                return found;
            }
        }
        return nullptr;
    }
    // The rows the list made, in their order.
    std::vector<std::shared_ptr<AssistListItemRenderer>> rows(AssistSelector& selector)
    {
        // Validating first brings the rows up to date with the data of the latest reply.
        selector.list()->validate();
        std::vector<std::shared_ptr<AssistListItemRenderer>> found;
        collectRows(*selector.list(), found);
        // The walk finds rows in display order, which need not be their order in the list, hence
        // the sort by index.
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a->index() < b->index(); });
        return found;
    }
    static void collectRows(const engine::DisplayObjectContainer& container,
                            std::vector<std::shared_ptr<AssistListItemRenderer>>& found)
    {
        for (const auto& child : container.children()) {
            // A row without data shows no player and is left out. The search does not descend into
            // a row it has taken, but it does go on through other containers.
            if (auto row = std::dynamic_pointer_cast<AssistListItemRenderer>(child); row && row->data()) {
                found.push_back(row);
            } else if (auto inner = std::dynamic_pointer_cast<engine::DisplayObjectContainer>(child)) {
                collectRows(*inner, found);
            }
        }
    }
    // The fake player a row was drawn with.
    static common::testing::FakeControlPlayer& playerOf(const AssistListItemRenderer& row)
    {
        // The cast is unchecked and the pointer is dereferenced, so the row must already have its
        // player and that player must be a fake one.
        return static_cast<common::testing::FakeControlPlayer&>(*row.rowPlayer());
    }

    std::shared_ptr<common::testing::StockedAssets> assets =
        std::make_shared<common::testing::StockedAssets>();
    // Built from assets, which therefore has to be declared above it.
    testing::StubAssistHost host{assets};
    std::shared_ptr<model::testing::FakeCommandChannel> channel =
        std::make_shared<model::testing::FakeCommandChannel>();
    std::shared_ptr<common::testing::FakeControlPlayer> pagePlayer;
    engine::ListenerHandle done;
    engine::ListenerHandle ready;
    std::vector<double> chosen;
    int readies = 0;
};

TEST_F(AssistTest, EachOpeningAsksAgainAndListsFriendsThenOthersInTheOrderGivenWithTheFriendMarkOnFriendsOnly)
{
    const auto selector = page();
    EXPECT_FALSE(selector->visible()) << "hidden until opened";
    EXPECT_EQ(requests(), 0);
    selector->restart();
    EXPECT_EQ(requests(), 1);
    EXPECT_EQ(readies, 0);
    // The request goes out at the restart, but readiness waits for the opening to be played to its
    // end, which finish() does.
    pagePlayer->finish();
    EXPECT_EQ(readies, 1) << "after the opening";

    channel->reply(offer(2, 3));
    EXPECT_EQ(listed(*selector), (std::vector<double>{10, 11, 20, 21, 22}));
    const auto shown = rows(*selector);
    // Three rows are enough and the list need not make all five: indexes 0 and 1 are the friends,
    // index 2 is the first other player.
    ASSERT_GE(shown.size(), 3u);
    for (const auto& row : shown) {
        const auto& parts = *playerOf(*row).parts;
        // Comparing with a filled optional also fails a row that left the mark's visibility unset,
        // so the mark has to be hidden explicitly on the others.
        EXPECT_EQ(parts.at(AssistListItemRenderer::FRIEND_MARK).visible, std::optional(row->index() < 2))
            << "row " << row->index();
    }

    // The cases are both lists missing, both empty, and the friend list alone missing. The opening
    // is not finished here, so the reply fills the list without waiting for it.
    for (const auto& [friends, others, count] :
         {std::tuple{-1, -1, 0u}, std::tuple{0, 0, 0u}, std::tuple{-1, 2, 2u}}) {
        selector->restart();
        channel->reply(offer(friends, others));
        EXPECT_EQ(listed(*selector).size(), count) << friends << " friends, " << others << " others";
    }
    // One request from the first opening and three from the loop.
    EXPECT_EQ(requests(), 4);
}

TEST_F(AssistTest, ARowTapChoosesWithTheDecideSoundAndAReloadEmptiesAtOnceAndForgetsTheChoice)
{
    const auto selector = page();
    selector->restart();
    pagePlayer->finish();
    channel->reply(offer(2, 3));
    // Discards what has sounded so far, leaving the next check with the sound of the choice alone.
    takeSounds();
    // Index 3 in 10, 11, 20, 21, 22 is player 21; setting the index stands in for the tap on that
    // row.
    selector->list()->setSelectedIndex(3);
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"se_001"}));
    EXPECT_EQ(chosen, (std::vector<double>{21}));

    pagePlayer->tap(AssistSelector::UPDATE_BUTTON);
    EXPECT_TRUE(listed(*selector).empty()) << "emptied at once";
    EXPECT_EQ(selector->list()->selectedIndex(), -1);
    EXPECT_EQ(requests(), 2);
    channel->reply(offer(1, 1));
    EXPECT_EQ(listed(*selector), (std::vector<double>{10, 20}));
    EXPECT_EQ(selector->list()->selectedIndex(), -1) << "the old choice is gone";
    // Neither emptying the list nor resetting its index to -1 may be announced as another choice.
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(AssistTest, TheDetailButtonOpensTheDetailLeavingTheRowAndItsSelectChoosesWhileBackChoosesNothing)
{
    for (const bool select : {true, false}) {
        SCOPED_TRACE(select ? "select" : "back");
        chosen.clear();
        const auto selector = page();
        selector->restart();
        pagePlayer->finish();
        channel->reply(offer(1, 1));
        const auto shown = rows(*selector);
        ASSERT_EQ(shown.size(), 2u);
        takeSounds();
        // With one friend and one other, the second row is player 20, who is not a friend. Its
        // detail button must not select the row under it, or the choice would be made before the
        // detail is answered.
        playerOf(*shown[1]).tap(AssistListItemRenderer::DETAIL_BUTTON);
        EXPECT_EQ(selector->list()->selectedIndex(), -1);
        const auto detail = popUp<AssistDetailView>();
        ASSERT_TRUE(detail);
        // The detail was the latest to make a player, so the last one is its own.
        auto& detailPlayer = lastPlayer();
        const auto& parts = *detailPlayer.parts;
        EXPECT_EQ(parts.at(AssistDetailView::FRIEND_MARK).visible, std::optional(false)) << "not a friend";
        // The record has character 3, so of the six marks the third shows and the rest are
        // explicitly hidden.
        for (int charId = 1; charId <= 6; ++charId) {
            EXPECT_EQ(parts.at(AssistDetailView::sphereMark(charId)).visible, std::optional(charId == 3));
        }
        EXPECT_TRUE(detail->texts().empty()) << "until the opening has played";
        detailPlayer.finish();
        EXPECT_EQ(detail->texts(),
                  (std::vector<std::string>{"P20", "12", "7", "HP", "210", "攻撃", "44", "hello"}));
        EXPECT_FALSE(detail->avatar()) << "the stub host has no avatar project";

        // The first finish() ended the opening; the tap starts the closing, and the choice is
        // announced when the second finish() ends that.
        detailPlayer.tap(select ? AssistDetailView::SELECT_BUTTON : AssistDetailView::BACK_BUTTON);
        EXPECT_TRUE(detail->texts().empty()) << "the content goes at once";
        EXPECT_TRUE(chosen.empty()) << "only once closed";
        detailPlayer.finish();
        EXPECT_FALSE(popUp<AssistDetailView>());
        EXPECT_EQ(chosen, select ? std::vector<double>{20} : std::vector<double>{});
        // The first sound belongs to the detail button on the row, the second to the button that
        // closed the detail.
        EXPECT_EQ(takeSounds(), (std::vector<std::string>{"se_001", select ? "se_001" : "se_002"}));
        stage->removeChildren(true);
    }
}

TEST_F(AssistTest, ASendThatFailsOffersToRetryYesAsksAgainAndNoLeavesTheListEmpty)
{
    // Each button is paired with the total of requests expected: the failed send counts as one,
    // and a retry makes it two.
    for (const auto& [button, requestsAfter] :
         {std::pair{"popup_yes_btn", 2}, std::pair{"popup_no_btn", 1}}) {
        SCOPED_TRACE(button);
        // The channel serves both passes, so the sends of the first must not count in the second.
        channel->sent.clear();
        const auto selector = page();
        channel->nextResult = -1;
        selector->restart();
        ASSERT_TRUE(popUp<common::CommandRetryDialog>());
        // Set back before the dialog is answered; otherwise the retry would fail too.
        channel->nextResult = 0;
        auto& dialogPlayer = lastPlayer();
        dialogPlayer.finish();
        dialogPlayer.tap(button);
        dialogPlayer.finish();
        EXPECT_FALSE(popUp<common::CommandRetryDialog>());
        EXPECT_EQ(requests(), requestsAfter);
        // Holds after a yes as well, since the repeated request is given no reply here.
        EXPECT_TRUE(listed(*selector).empty());
        stage->removeChildren(true);
    }
}

// Needs neither stage nor player: the icon function is static and takes the project, and the cells
// only need a real texture behind them.
class ClothEffectIconsTest : public ::testing::Test {
protected:
    // A project whose "quest2" map holds the five effect cells, or no such map.
    std::shared_ptr<sspjplayer::Project> project(bool withMap)
    {
        auto made = std::make_shared<sspjplayer::Project>("quest_friend_detail.sspj");
        std::vector<std::shared_ptr<sspjplayer::Cell>> cells;
        for (const char* name : {"quest_item_tim_plus_2", "quest_item_gld_bon_2", "quest_item_ex_up_2",
                                 "quest_item_sph_up_2", "quest_item_itm_up_2"}) {
            auto cell = std::make_shared<sspjplayer::Cell>(name, sspjplayer::Rect{0, 0, 8, 8}, 0, 0);
            cell->loadTexture(texture);
            cells.push_back(cell);
        }
        // Without the map the same cells sit in one named "quest", so it is the lookup by map name
        // that fails and not a lack of cells.
        made->cellMaps().push_back(std::make_shared<sspjplayer::CellMap>(withMap ? "quest2" : "quest",
                                                                         "quest2.png", cells, texture));
        return made;
    }

    engine::testing::GlTestContext gl{16, 16};
    // Made with the renderer of gl, so gl must be declared first; it is then also destroyed last.
    std::shared_ptr<engine::Texture> texture = engine::Texture::fromColor(*gl.renderer, 16, 16, 0xFFFFFFFF);
};

TEST_F(ClothEffectIconsTest, OneIconPerEffectInOrderInOneRowEightyApartAddedToNothing)
{
    // Item A with two effects, item B with one: A's two first.
    const std::vector<std::string> effects{"quest_item_tim_plus_2", "quest_item_ex_up_2",
                                           "quest_item_itm_up_2"};
    std::vector<std::shared_ptr<engine::Image>> icons;
    FormationDetailDialog::addClothEffectIcons(effects, 46, 544, *project(true), icons);
    ASSERT_EQ(icons.size(), 3u);
    for (std::size_t k = 0; k < icons.size(); ++k) {
        // With a start of 46 and a step of 80 the three icons stand at 46, 126 and 206.
        EXPECT_EQ(icons[k]->x(), 46 + 80 * static_cast<float>(k));
        EXPECT_EQ(icons[k]->y(), 544);
        EXPECT_FLOAT_EQ(icons[k]->scaleX(), 0.7F);
        // The icons come back without a parent, so placing them on the display is left to the
        // caller.
        EXPECT_FALSE(icons[k]->parent());
    }
    icons.clear();
    FormationDetailDialog::addClothEffectIcons({}, 0, 0, *project(true), icons);
    EXPECT_TRUE(icons.empty());
    // Caught by hand so that the message can be checked; reaching the line after the call means
    // nothing was thrown.
    try {
        FormationDetailDialog::addClothEffectIcons(effects, 0, 0, *project(false), icons);
        ADD_FAILURE() << "no quest2 map";
    } catch (const engine::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "cellMap not found: quest2");
    }
}

} // namespace
} // namespace vesk::quest
