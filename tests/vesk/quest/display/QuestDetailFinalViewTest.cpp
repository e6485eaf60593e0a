// The help items and the final check on a stand-in player and command channel: the one fetch of
// the items, the total against her gold, the final check's icons and fields, Go's local stamina
// test and the recovery, the start request's fields, each reply and a send that fails.

#include "vesk/quest/display/QuestDetailFinalView.hpp"

#include "vesk/boot/PopUpDriving.hpp"
#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/StockedAssets.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/model/FakeCommandChannel.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/model/data/UserStatus.hpp"
#include "vesk/quest/display/StubAssistHost.hpp"

#include "engine/display/text/TextField.hpp"

#include <set>
#include <string>
#include <vector>

namespace vesk::quest {
namespace {

using boot::testing::answer;
using boot::testing::okMessage;
using boot::testing::topPopUp;

// Prices run at ten times the id, so item 52 costs 520 and a total seen in a test points back to
// the item behind it. Ids start at 41 without gaps, which lets a test remove a known record by its
// position.
std::shared_ptr<data::CmdGetSupportItemListResp> items()
{
    auto reply = std::make_shared<data::CmdGetSupportItemListResp>();
    // The list in the reply is optional and starts absent; it has to be created before the loop
    // can push records through it.
    reply->itemList.emplace();
    for (std::uint32_t id = 41; id <= 53; ++id) {
        auto item = std::make_shared<data::CmddSupportItem>();
        item->itemId = id;
        item->price = id * 10;
        item->caption = "caption " + std::to_string(id);
        reply->itemList->push_back(item);
    }
    return reply;
}

// Status and battle data vary independently, because a status of 0 leads to a departure only when
// the data is there too. The process id is filled in for both.
std::shared_ptr<data::CmdStartQuestResp> started(std::uint32_t status, bool withData)
{
    auto reply = std::make_shared<data::CmdStartQuestResp>();
    reply->status = status;
    if (withData) {
        reply->battleData = std::make_shared<data::CmddChainBattleData>();
    }
    reply->processId = "run-1";
    return reply;
}

class FinalViewTest : public common::testing::ControlTest {
protected:
    // Stocks the pop-up project, installs the pop-up manager and builds the view, leaving it
    // validated but not yet started. Each test calls restart() itself, directly or through
    // openItems(), after adjusting the members that the services read.
    FinalViewTest()
    {
        assets->stockProject(common::Projects::POPUP().id);
        // The pointer gets a deleter that does nothing, since popUps is not a heap object of its
        // own and must not be deleted when the manager lets go of it.
        engine::PopUpManager::install(std::shared_ptr<engine::PopUpManager>(&popUps, [](auto*) {}));
        // Hp is 100 times the id, so the five members add up to 100 + 200 + 300 + 400 + 500 =
        // 1500. With the assist's 60 the final check has 1560 to show.
        for (std::uint32_t id = 1; id <= 5; ++id) {
            party.push_back(std::make_shared<model::FormationChar>(id, 1, 100 * id, 10, 0));
        }
        assist->playerId = 77;
        assist->hp = 60;
        assist->charId = 6;
        // The services capture the fixture and look at party, status and selected when they are
        // called. A test can therefore replace one of these members midway and the view sees the
        // new value at its next question.
        view = std::make_shared<QuestDetailFinalView>(
            host, QuestDetailFinalView::Services{
                      channel, [this] { return std::optional(party); }, [this] { return status; },
                      [this](std::function<void()> done) { recoveries.push_back(std::move(done)); },
                      [this](const std::string& part) { return selected.contains(part); },
                      [this](std::function<void()> ready) {
                          // Models both ways a party can arrive: known, in which case the callback
                          // runs inside the call, or awaited, in which case it is kept until the
                          // test runs it.
                          if (partyKnown) {
                              ready();
                          } else {
                              partyWaiters.push_back(std::move(ready));
                          }
                      }});
        stage->addChild(view);
        view->validate();
        // The player is remembered here, so that the tests keep driving the view through this
        // pointer and do not depend on what is last in players later on.
        player = players.back();
        listeners.add(view->addEventListener(QuestDetailFinalView::VIEW_READY, [this](engine::Event& e) {
            readies.push_back(std::any_cast<int>(e.data()));
        }));
        listeners.add(view->addEventListener(QuestDetailFinalView::VIEW_CANCEL, [this](engine::Event& e) {
            cancels.push_back(std::any_cast<int>(e.data()));
        }));
        listeners.add(view->addEventListener(QuestDetailFinalView::VIEW_DONE,
                                             [this](engine::Event&) { ++departures; }));
    }
    // The pop-ups go first, while their manager is still installed. The destructor body runs
    // before the members are destroyed, so the view is disposed while the assets, the host and the
    // channel that it was given still exist.
    ~FinalViewTest() override
    {
        popUps.removeAllPopUps(true);
        engine::PopUpManager::install(nullptr);
        stage->removeChildren(true);
    }

    // Counts over everything sent since the fixture was made, so an expected number includes the
    // sends of earlier steps in the same test.
    [[nodiscard]] int sentOf(int cmd) const
    {
        return static_cast<int>(std::count_if(channel->sent.begin(), channel->sent.end(),
                                              [cmd](const auto& s) { return s.commandNo == cmd; }));
    }
    // Opens the item page with the items fetched.
    void openItems()
    {
        view->restart(assist, MissionData(5, "Q", false, false, 2, 8, "q_001_01"));
        if (!channel->callbacks.empty()) {
            channel->reply(items());
        }
        player->finish();
    }
    // Taps a toggle as the player does: the button flips before the view hears of it.
    void toggle(const std::string& part)
    {
        if (!selected.erase(part)) {
            selected.insert(part);
        }
        player->tap(part);
    }
    // From the item page through OK to the open final check.
    void openFinal()
    {
        openItems();
        player->tap(QuestDetailFinalView::OK_BUTTON);
        player->finish();
    }
    // Usable only while the final check is built, because the field is dereferenced without a test
    // for null.
    [[nodiscard]] std::uint32_t staminaColor() const
    {
        return view->finalField(QuestDetailFinalView::STAMINA_FIELD)->format().color;
    }

    // Must stay above host, which is initialised from it; members are initialised in the order of
    // their declaration.
    std::shared_ptr<common::testing::StockedAssets> assets =
        std::make_shared<common::testing::StockedAssets>();
    testing::StubAssistHost host{assets};
    std::shared_ptr<model::testing::FakeCommandChannel> channel =
        std::make_shared<model::testing::FakeCommandChannel>();
    model::FormationChar::List party;
    std::shared_ptr<model::AssistInfo> assist = std::make_shared<model::AssistInfo>();
    // The second argument is her stamina and the third her gold: 10 and 1000 here. Tests replace
    // the whole object to change either.
    std::shared_ptr<model::UserStatus> status = std::make_shared<model::UserStatus>(1, 10, 1000, 0, 0);
    std::set<std::string> selected;
    // Holds the callbacks handed to the recovery service, so a test decides when the recovery is
    // over and can change the status before that.
    std::vector<std::function<void()>> recoveries;
    bool partyKnown = true;
    std::vector<std::function<void()>> partyWaiters;
    std::shared_ptr<QuestDetailFinalView> view;
    std::shared_ptr<common::testing::FakeControlPlayer> player;
    engine::ListenerGroup listeners;
    // The page numbers sent with the ready event, in order: 1 when the item page is open, 0 when
    // it is being left, 2 when the final check is open.
    std::vector<int> readies;
    std::vector<int> cancels;
    int departures = 0;
};

TEST_F(FinalViewTest, ItemsAreFetchedOncePerViewAndTheTotalPassesAtHerGoldAndNotAbove)
{
    EXPECT_EQ(view->total(), QuestDetailFinalView::UNPRICED_TOTAL) << "nothing passes before a price";
    openItems();
    EXPECT_EQ(readies, (std::vector<int>{1}));
    EXPECT_EQ(view->description()->text(), QuestDetailFinalView::DESCRIPTION);
    EXPECT_EQ(view->total(), 0);
    // This button stands for item 52, priced 520. That is within the 1000 gold of the fixture, so
    // the total is drawn in white.
    toggle("quest_item_itm_up_2_1");
    EXPECT_EQ(view->description()->text(), "caption 52");
    EXPECT_EQ(view->total(), 520);
    EXPECT_EQ(view->priceFields().back()->text(), "520");
    EXPECT_EQ(view->priceFields().back()->format().color, 0xFFFFFFu);

    // One gold less than the total of 520, the nearest value that has to be refused.
    status = std::make_shared<model::UserStatus>(1, 10, 519, 0, 0);
    // Switching another item on and off again brings the total back to 520 but makes the view work
    // out the price field anew, this time against the new status.
    toggle("quest_item_att_up");
    toggle("quest_item_att_up");
    EXPECT_EQ(view->priceFields().back()->format().color, 0xFF0000u) << "red above her gold";
    player->tap(QuestDetailFinalView::OK_BUTTON);
    EXPECT_EQ(okMessage(popUps), QuestDetailFinalView::SHORT_OF_GOLD);
    answer(*topPopUp<common::OkDialog>(popUps), "popup_ok_btn");
    EXPECT_EQ(readies, (std::vector<int>{1})) << "the page stays";

    // Exactly the total. No item is toggled in between, so passing here also shows that OK
    // compares with the status of the moment and not with the one used for the colour.
    status = std::make_shared<model::UserStatus>(1, 10, 520, 0, 0);
    player->tap(QuestDetailFinalView::OK_BUTTON);
    EXPECT_EQ(readies, (std::vector<int>{1, 0}));
    EXPECT_TRUE(view->priceFields().empty());
    player->finish();
    EXPECT_EQ(readies, (std::vector<int>{1, 0, 2}));

    player->tap(QuestDetailFinalView::FINAL_BACK_BUTTON);
    EXPECT_EQ(cancels, (std::vector<int>{2}));
    // A second opening after going back. The count below stays at 1 because the items of the first
    // reply are still held.
    view->restart(assist, MissionData(5, "Q", false, false, 2, 8, "q_001_01"));
    EXPECT_EQ(sentOf(data::CmdGetSupportItemList::CMD), 1) << "kept for the view's life";
}

TEST_F(FinalViewTest, TheFinalCheckShowsTheAssistSixthAndItsHpAndGoTestsStaminaLocallyFirst)
{
    // The mission costs 8, so 7 is the nearest stamina that falls short.
    status = std::make_shared<model::UserStatus>(1, 7, 1000, 0, 0);
    openFinal();
    EXPECT_EQ(view->finalField(QuestDetailFinalView::STAMINA_FIELD)->text(), "8");
    EXPECT_EQ(staminaColor(), 0xFF0000u);
    bool hpShown = false;
    // The hp text is looked for among the controls by its content: 1500 for the party plus 60 for
    // the assist gives "1560". The flag is carried through the loop so that text fields after the
    // match do not reset it.
    for (const auto& object : view->finalControls()) {
        if (const auto text = std::dynamic_pointer_cast<engine::TextField>(object)) {
            hpShown = hpShown || text->text() == std::to_string(100 + 200 + 300 + 400 + 500 + 60);
        }
    }
    EXPECT_TRUE(hpShown) << "the party's hp and the assist's";

    player->tap(QuestDetailFinalView::GO_BUTTON);
    EXPECT_EQ(sentOf(data::CmdStartQuest::CMD), 0) << "one stamina short sends nothing";
    auto* offer = topPopUp<common::YesNoDialog>(popUps);
    ASSERT_NE(offer, nullptr);
    answer(*offer, "popup_yes_btn");
    ASSERT_EQ(recoveries.size(), 1u);
    // The status has to change before the recovery's callback runs, since the view reads it again
    // there to recolour the field. With 8 against a cost of 8 the stamina is just enough.
    status = std::make_shared<model::UserStatus>(1, 8, 1000, 0, 0);
    recoveries.front()();
    EXPECT_EQ(staminaColor(), 0xFFFFFFu);
    EXPECT_EQ(sentOf(data::CmdStartQuest::CMD), 0) << "Go must be tapped again";

    // Set directly without tapping, which is enough because the view asks for the state of the
    // buttons when it makes the request. The two parts become the ids 41 and 51.
    selected = {"quest_item_sph_up_2", "quest_item_att_up"};
    player->tap(QuestDetailFinalView::GO_BUTTON);
    const auto request = channel->lastSent<data::CmdStartQuest>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->questId, 5u);
    EXPECT_EQ(request->supportFriendId, 77);
    EXPECT_EQ(request->supportItemIdList, (std::vector<std::int32_t>{41, 51}));
    // The request carries the gold and stamina known on this side at the time of the tap, here the
    // 1000 and the recovered 8.
    EXPECT_EQ(std::pair(request->goldAtRequest, request->staminaAtRequest), std::pair(1000u, 8u));
}

TEST_F(FinalViewTest, EachStartReplyLeadsToItsDialogOrTheDepartureAndThePageStays)
{
    // An empty message means that no OK dialog is looked for in that row; departures is the count
    // expected from that one reply.
    struct Case {
        const char* name;
        std::shared_ptr<data::Message> reply;
        std::string message;
        int departures;
    };
    // The two rows with status 0 differ only in the battle data, which decides between failure and
    // departure. The departure stands last, after the rows that leave the page open.
    const std::vector<Case> cases{
        {"1 offers the recovery", started(1, false), "", 0},
        {"2 has expired", started(2, false), QuestDetailFinalView::EXPIRED, 0},
        {"3 failed", started(3, false), QuestDetailFinalView::FAILED, 0},
        {"0 without data failed", started(0, false), QuestDetailFinalView::FAILED, 0},
        {"0 departs", started(0, true), "", 1},
    };
    // Opened once for the whole table. Each later row taps Go on the same page, so a reply that
    // closed it would make the following rows fail.
    openFinal();
    for (const auto& c : cases) {
        departures = 0;
        player->tap(QuestDetailFinalView::GO_BUTTON);
        channel->reply(c.reply);
        EXPECT_EQ(departures, c.departures) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(okMessage(popUps), c.message) << c.name;
        }
        if (std::string(c.name) == "1 offers the recovery") {
            EXPECT_NE(topPopUp<common::YesNoDialog>(popUps), nullptr);
        }
        // Clears the dialog of this row, so that the next row cannot find it on top and pass by
        // mistake.
        popUps.removeAllPopUps(true);
    }

    player->finish();
    player->tap(QuestDetailFinalView::GO_BUTTON);
    // This error makes the view ask for the user status again in place of showing a message, hence
    // the one status command counted below.
    channel->reply(std::make_shared<data::CmdErrorStatusMismatch>());
    EXPECT_EQ(sentOf(data::CmdGetUserStatus::CMD), 1);
    EXPECT_FALSE(topPopUp<common::OkDialog>(popUps)) << "no dialog";
    // The status fetch has not been answered. Dropping it leaves the next reply to the start
    // request sent by the following tap.
    channel->dropOne();
    player->tap(QuestDetailFinalView::GO_BUTTON);
    channel->reply(std::make_shared<data::CmdErrorOnServer>());
    EXPECT_EQ(channel->networkErrors, 1);
}

TEST_F(FinalViewTest,
       ARefusedSendOffersARetryWhoseYesRunsGoAgainAndWhoseNoReportsTheFailureAndADisposedViewHearsNoReply)
{
    openFinal();
    // The result stays in force until it is set again, so the retry is refused as well and a
    // second retry dialog follows.
    channel->nextResult = -1;
    player->tap(QuestDetailFinalView::GO_BUTTON);
    auto* retry = topPopUp<common::CommandRetryDialog>(popUps);
    ASSERT_NE(retry, nullptr);
    answer(*retry, "popup_yes_btn");
    // Both attempts were refused and still count, since the channel records what was handed to it
    // whatever result it gave.
    EXPECT_EQ(sentOf(data::CmdStartQuest::CMD), 2) << "sent again";
    retry = topPopUp<common::CommandRetryDialog>(popUps);
    ASSERT_NE(retry, nullptr);
    answer(*retry, "popup_no_btn");
    EXPECT_EQ(okMessage(popUps), QuestDetailFinalView::NETWORK_FAILED);

    channel->nextResult = 0;
    player->tap(QuestDetailFinalView::GO_BUTTON);
    // Disposed between the send and its reply. The fixture's own pointer keeps the object alive,
    // so what is tested is that the view ignores the reply, not that it is gone.
    view->removeFromParent(true);
    channel->reply(started(0, true));
    EXPECT_EQ(departures, 0) << "a disposed view hears no reply";
}

TEST_F(FinalViewTest, TheFinalCheckWaitsForAnAwaitedPartyAndRefusesOneThatIsNotFiveLong)
{
    partyKnown = false;
    openFinal();
    // The page reports ready with 2 even though the party is missing; only the building of its
    // controls waits.
    EXPECT_EQ(readies, (std::vector<int>{1, 0, 2}));
    EXPECT_TRUE(view->finalControls().empty()) << "nothing is built before the party is known";
    ASSERT_EQ(partyWaiters.size(), 1u);
    partyWaiters.front()();
    EXPECT_TRUE(view->finalField(QuestDetailFinalView::STAMINA_FIELD)) << "built once the party came";

    // A party that came after the page was left builds nothing.
    player->tap(QuestDetailFinalView::FINAL_BACK_BUTTON);
    // Emptied so that back() below is the callback of the second opening and not the one already
    // run.
    partyWaiters.clear();
    openFinal();
    // Hidden before the party arrives, so the late callback finds the page left.
    view->hide();
    partyWaiters.back()();
    EXPECT_TRUE(view->finalControls().empty());

    party.pop_back();
    // With the party known again, the callback runs inside finish(), and the size error therefore
    // comes out of that call, where the test can catch it.
    partyKnown = true;
    openItems();
    player->tap(QuestDetailFinalView::OK_BUTTON);
    try {
        player->finish();
        ADD_FAILURE() << "no error for a party of four";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "party size error");
    }
}

TEST_F(FinalViewTest, AMissingItemRecordIsRefused)
{
    view->restart(assist, MissionData(5, "Q", false, false, 2, 8, "q_001_01"));
    auto partial = items();
    // Ids start at 41, so the fourth record, at offset 3, is item 44. The reply itself is
    // accepted; the gap is reported when the opening finishes and the page needs the record.
    partial->itemList->erase(partial->itemList->begin() + 3);
    channel->reply(partial);
    try {
        player->finish();
        ADD_FAILURE() << "no error for item 44";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "help item info not found: 44");
    }
}

} // namespace
} // namespace vesk::quest
