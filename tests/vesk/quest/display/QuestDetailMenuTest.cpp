// The departure wizard on stand-in players: its page flow from the quest list through the assist
// page and the help items to the final check and back, the labels and the shade on the way, the
// stars, the departure record and closing.

#include "vesk/quest/display/QuestDetailMenu.hpp"

#include "vesk/common/avatar/CharIconManager.hpp"
#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/StockedAssets.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/model/FakeCommandChannel.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/model/data/UserStatus.hpp"
#include "vesk/quest/data/DepartureData.hpp"
#include "vesk/quest/display/QuestSelector.hpp"

#include "engine/display/Quad.hpp"
#include "engine/display/text/TextField.hpp"

namespace vesk::quest {
namespace {

using common::testing::FakeControlPlayer;

// Works only for a control whose player was made by the fixture; with another kind the cast gives
// null and the dereference is invalid.
FakeControlPlayer& playerOf(const common::SspjBasedControl& control)
{
    return *dynamic_cast<FakeControlPlayer*>(control.animePlayer());
}

class WizardTest : public common::testing::ControlTest {
protected:
    // The user has 30 stamina and 1000 gold, well above the quest's cost of 5 and a total of 0
    // with no item selected. Go therefore passes its local test, and the recovery service can stay
    // empty. The service that waits for a party is left out of the list as well and keeps its
    // default.
    WizardTest()
    {
        for (const auto* project : {&common::Projects::AREA_MAP_DETAIL(), &common::Projects::POPUP()}) {
            assets->stockProject(project->id);
        }
        for (std::uint32_t id = 1; id <= 5; ++id) {
            party.push_back(std::make_shared<model::FormationChar>(id, 1, 100, 10, 0));
        }
        QuestDetailMenu::Services services;
        services.assist.channel = channel;
        services.final = {channel,
                          [this] { return std::optional(party); },
                          [] { return std::make_shared<model::UserStatus>(1, 30, 1000, 0, 0); },
                          {},
                          [](const std::string&) { return false; }};
        wizard = std::make_shared<QuestDetailMenu>(assets, icons, services);
        stage->addChild(wizard);
        wizard->validate();
        listeners.add(wizard->addEventListener(QuestDetailMenu::HID, [this](engine::Event&) { ++hids; }));
        // Counts the hide events, which lets a test tell one closing from a repeated one.
        listeners.add(wizard->addEventListener(QuestDetailMenu::DEPART, [this](engine::Event& e) {
            departures.push_back(std::any_cast<DepartureData>(e.data()));
        }));
    }
    ~WizardTest() override { stage->removeChildren(true); }

    [[nodiscard]] int sentOf(int cmd) const
    {
        return static_cast<int>(std::count_if(channel->sent.begin(), channel->sent.end(),
                                              [cmd](const auto& s) { return s.commandNo == cmd; }));
    }
    // Opens the list on two quests and picks the second.
    void pickSecond()
    {
        wizard->restart("Forest", {MissionData(1, "First", true, false, 1, 3, "a"),
                                   MissionData(2, "Second", false, false, 4, 5, "b")});
        playerOf(*wizard->questSelector()).finish();
        playerOf(*wizard->questSelector()).tap(QuestSelector::SLOTS[1]);
    }
    // Answers the assist list and picks player 9; the help items are answered at the first pick.
    void chooseAssist()
    {
        channel->reply(std::make_shared<data::CmdGetAssistListResp>());
        auto assist = std::make_shared<model::AssistInfo>();
        assist->playerId = 9;
        assist->charId = 6;
        wizard->assistSelector()->dispatchEventWith(AssistSelector::VIEW_DONE, false, assist);
        // The item command is sent once in the wizard's life, so its count is still 1 at a second
        // pick. The test for a waiting callback is what keeps that pick from answering a request
        // that does not exist.
        if (sentOf(data::CmdGetSupportItemList::CMD) == 1 && !channel->callbacks.empty()) {
            auto items = std::make_shared<data::CmdGetSupportItemListResp>();
            items->itemList.emplace();
            // No price is set; these tests select no item, so the records merely have to be
            // present for the page to open.
            for (std::uint32_t id = 41; id <= 52; ++id) {
                auto item = std::make_shared<data::CmddSupportItem>();
                item->itemId = id;
                items->itemList->push_back(item);
            }
            channel->reply(items);
        }
    }

    std::shared_ptr<common::testing::StockedAssets> assets =
        std::make_shared<common::testing::StockedAssets>();
    // Built from assets, which must be declared before it.
    common::CharIconManager icons{*assets};
    std::shared_ptr<model::testing::FakeCommandChannel> channel =
        std::make_shared<model::testing::FakeCommandChannel>();
    model::FormationChar::List party;
    std::shared_ptr<QuestDetailMenu> wizard;
    engine::ListenerGroup listeners;
    int hids = 0;
    std::vector<DepartureData> departures;
};

TEST_F(WizardTest, TheListOpensWithTheAreaNameAndAPickOpensTheAssistPageUnderTheShadeWithTheQuestTitle)
{
    wizard->restart("Forest", {MissionData(1, "First", true, false, 1, 3, "a")});
    // Before the opening has finished, neither the bar nor the area name may show; both are
    // checked again after finish().
    EXPECT_FALSE(wizard->barShown());
    EXPECT_FALSE(wizard->areaLabel()->visible());
    playerOf(*wizard->questSelector()).finish();
    EXPECT_TRUE(wizard->barShown());
    EXPECT_EQ(wizard->areaLabel()->text(), "Forest");
    EXPECT_TRUE(wizard->areaLabel()->visible());

    pickSecond();
    EXPECT_TRUE(wizard->shade()->visible());
    // The assists are requested at the pick itself, before the opening of their page has played.
    EXPECT_EQ(sentOf(data::CmdGetAssistList::CMD), 1);
    playerOf(*wizard->assistSelector()).finish();
    EXPECT_EQ(wizard->sectionLabel()->text(), "アシスト選択");
    // The label that held the area name "Forest" now holds the title of the picked quest.
    EXPECT_EQ(wizard->areaLabel()->text(), "Second");
}

TEST_F(WizardTest, TheFinalViewsPagesNameTheSectionAndGoingBackLeadsToTheAssistPageOrTheList)
{
    pickSecond();
    chooseAssist();
    EXPECT_FALSE(wizard->assistSelector()->visible());
    EXPECT_TRUE(wizard->finalView()->visible());
    // The same player serves both visits to the final view, so this reference stays in use after
    // going back and picking again.
    auto& final = playerOf(*wizard->finalView());
    final.finish();
    EXPECT_EQ(wizard->sectionLabel()->text(), "お助けアイテム選択");
    final.tap(QuestDetailFinalView::ITEM_BACK_BUTTON);
    // One fetch for the first pick and one for the return. Unlike the help items, the assist list
    // is not kept.
    EXPECT_EQ(sentOf(data::CmdGetAssistList::CMD), 2) << "the assists are fetched again";
    EXPECT_FALSE(wizard->sectionLabel()->visible());

    chooseAssist();
    final.finish();
    final.tap(QuestDetailFinalView::OK_BUTTON);
    final.finish();
    EXPECT_EQ(wizard->sectionLabel()->text(), "最終確認");
    // Back from the final check skips the assist page and ends at the quest list. Its slots were
    // turned off by the pick and must be on again, or no other quest could be chosen.
    final.tap(QuestDetailFinalView::FINAL_BACK_BUTTON);
    EXPECT_FALSE(wizard->shade()->visible());
    EXPECT_TRUE(wizard->questSelector()->slotsEnabled());
    EXPECT_EQ(wizard->questSelector()->currentPage(), 1u);
}

TEST_F(WizardTest, AStartedQuestDepartsWithItsRecordAndTheBackButtonClosesOnce)
{
    pickSecond();
    chooseAssist();
    auto& final = playerOf(*wizard->finalView());
    final.finish();
    final.tap(QuestDetailFinalView::OK_BUTTON);
    final.finish();
    final.tap(QuestDetailFinalView::GO_BUTTON);
    // No status is set here; with battle data in the reply the default leads to the departure.
    auto reply = std::make_shared<data::CmdStartQuestResp>();
    reply->battleData = std::make_shared<data::CmddChainBattleData>();
    reply->processId = "run-7";
    channel->reply(reply);
    ASSERT_EQ(departures.size(), 1u);
    // The record joins what was collected on the way: the quest picked in the list, the assist
    // handed over by the event and the process id of the reply.
    EXPECT_EQ(departures[0].mission.id, 2u);
    EXPECT_EQ(departures[0].assist->playerId, 9);
    EXPECT_EQ(departures[0].processId, "run-7");
    EXPECT_EQ(departures[0].areaId, 0u) << "the map sets the area";

    playerOf(*wizard).tap(QuestDetailMenu::BACK_BUTTON);
    EXPECT_EQ(hids, 1);
    EXPECT_FALSE(wizard->visible());
    // The wizard is already hidden by the back button, so this call must leave the count at 1.
    wizard->hide();
    EXPECT_EQ(hids, 1) << "a hidden wizard sends nothing";
}

} // namespace
} // namespace vesk::quest
