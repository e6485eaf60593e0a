// The quest list on a stand-in player: the opening page, the counter, the page buttons and the
// shown slots for lists of several shapes, a picked quest, and the quest records and slot
// buttons of bad data.

#include "vesk/quest/display/QuestSelector.hpp"

#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/quest/data/MissionData.hpp"
#include "vesk/quest/display/QuestSelectButton.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayerParams.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/display/text/TextField.hpp"

#include <string>
#include <vector>

namespace vesk::quest {
namespace {

// Quests numbered from 1; `cleared` holds the positions (from 1) that are cleared.
std::vector<MissionData> quests(std::size_t count, const std::vector<std::size_t>& cleared)
{
    std::vector<MissionData> list;
    for (std::size_t i = 1; i <= count; ++i) {
        // A quest here is either cleared or new, never both and never neither; the test of
        // MissionData further down covers the remaining states.
        const bool done = std::find(cleared.begin(), cleared.end(), i) != cleared.end();
        list.emplace_back(static_cast<std::uint32_t>(i), "Q" + std::to_string(i), !done, done, 3, 5,
                          "map" + std::to_string(i));
    }
    return list;
}

// Positions start at 1, so the default of 0 for except leaves nothing out. upTo(12, 3) gives the
// eleven positions 1, 2 and 4 to 12.
std::vector<std::size_t> upTo(std::size_t last, std::size_t except = 0)
{
    std::vector<std::size_t> positions;
    for (std::size_t i = 1; i <= last; ++i) {
        if (i != except) {
            positions.push_back(i);
        }
    }
    return positions;
}

// page counts from 1 and is 0 for an empty list; shown is the number of quests on the opening
// page, not in the whole list.
struct ListCase {
    const char* name;
    std::vector<MissionData> missions;
    std::size_t page;
    std::string counter;
    std::size_t shown;
    bool prev;
    bool next;
};

// Taking the parameter through the interface lets the table test and the plain tests below share
// one fixture. GetParam() may be called only in the table test.
class QuestListTest : public common::testing::ControlTest, public ::testing::WithParamInterface<ListCase> {
protected:
    // Makes a selector that is on the stage and validated but has no quests yet; the caller starts
    // it with restart(). The listeners are attached before that, so the ready event of the first
    // opening is counted.
    std::shared_ptr<QuestSelector> list()
    {
        auto made = std::make_shared<QuestSelector>(nullptr);
        stage->addChild(made);
        made->validate();
        ready = made->addEventListener(QuestSelector::VIEW_READY, [this](engine::Event&) { ++readies; });
        done = made->addEventListener(QuestSelector::VIEW_DONE, [this](engine::Event& event) {
            picked.push_back(std::any_cast<MissionData>(event.data()).id);
        });
        return made;
    }
    ~QuestListTest() override { stage->removeChildren(true); }

    // Both handles are members, so the listeners outlive list() and last for the whole test.
    engine::ListenerHandle ready;
    engine::ListenerHandle done;
    int readies = 0;
    std::vector<std::uint32_t> picked;
};

TEST_P(QuestListTest, OpensOnThePageOfTheFirstQuestNotCleared)
{
    const auto& c = GetParam();
    const auto selector = list();
    selector->restart(c.missions);
    EXPECT_FALSE(selector->counter()->visible()) << "hidden while the opening plays";
    // The opening is played as a range that stops one frame before the q_select_end label, as the
    // last entry of the player's log shows.
    EXPECT_EQ(lastPlayer().log.back(), "range _start+0 q_select_end+-1");
    // Ends the opening. The counter and the ready event depend on it, so the checks that follow
    // would fail without this call.
    lastPlayer().finish();
    EXPECT_EQ(readies, 1);
    EXPECT_TRUE(selector->counter()->visible());
    EXPECT_EQ(selector->currentPage(), c.page);
    EXPECT_EQ(selector->counter()->text(), c.counter);
    EXPECT_EQ(selector->pageMissions().size(), c.shown);
    EXPECT_EQ(selector->prevEnabled(), c.prev);
    EXPECT_EQ(selector->nextEnabled(), c.next);
}

// A page holds five quests. With six quests and the first five cleared, the first open one is at
// position 6, which is page 2 with one quest. Twelve make three pages, the last with two; when all
// are cleared there is no open quest and the last page is taken. With only the third open, the
// list starts on page 1 even though later quests are cleared.
INSTANTIATE_TEST_SUITE_P(Lists, QuestListTest,
                         ::testing::Values(ListCase{"fiveNoneClearedIsOnePage", quests(5, {}), 1, "1/1", 5,
                                                    false, false},
                                           ListCase{"sixFirstFiveClearedOpensTheSecondPage",
                                                    quests(6, upTo(5)), 2, "2/2", 1, true, false},
                                           ListCase{"twelveAllClearedOpensTheLastPage", quests(12, upTo(12)),
                                                    3, "3/3", 2, true, false},
                                           ListCase{"twelveOnlyTheThirdOpenOpensTheFirstPage",
                                                    quests(12, upTo(12, 3)), 1, "1/3", 5, false, true},
                                           ListCase{"noQuestsHasNoPage", {}, 0, "0/0", 0, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuestListTest, PageButtonsTurnWithinTheListAndAPickedQuestTurnsTheSlotsOffUntilReactivated)
{
    const auto selector = list();
    selector->restart(quests(12, {}));
    lastPlayer().finish();
    auto& player = lastPlayer();
    player.tap(QuestSelector::PREV_BUTTON);
    EXPECT_EQ(selector->currentPage(), 1u) << "no page before the first";
    // Three taps from page 1 of 3: the first two lead to pages 2 and 3, and the third must change
    // nothing.
    player.tap(QuestSelector::NEXT_BUTTON);
    player.tap(QuestSelector::NEXT_BUTTON);
    player.tap(QuestSelector::NEXT_BUTTON);
    EXPECT_EQ(selector->currentPage(), 3u) << "no page after the last";
    EXPECT_EQ(selector->counter()->text(), "3/3");
    player.tap(QuestSelector::PREV_BUTTON);
    EXPECT_EQ(selector->currentPage(), 2u);

    // Page 2 holds the quests 6 to 10, so the slot with index 1 is quest 7, and index 2, tapped
    // below, is quest 8.
    player.tap(QuestSelector::SLOTS[1]);
    EXPECT_EQ(picked, (std::vector<std::uint32_t>{7}));
    player.tap(QuestSelector::SLOTS[2]);
    EXPECT_EQ(picked.size(), 1u) << "slots stay off after a pick";
    // Without this call the slots remain off after a pick; it is the way back for a caller that
    // returns to the list.
    selector->reactivate();
    player.tap(QuestSelector::SLOTS[2]);
    EXPECT_EQ(picked, (std::vector<std::uint32_t>{7, 8}));

    // Three quests fill the slots 0 to 2 of a single page, which leaves nothing behind index 4.
    selector->restart(quests(3, {}));
    player.tap(QuestSelector::SLOTS[4]);
    EXPECT_EQ(picked.size(), 2u) << "an empty slot picks nothing";
}

TEST_F(QuestListTest, AnEmptyListOpensAndPicksNothing)
{
    const auto selector = list();
    selector->restart({});
    lastPlayer().finish();
    // An empty list still opens and reports ready, so whoever waits for the event is not left
    // hanging.
    EXPECT_EQ(readies, 1);
    lastPlayer().tap(QuestSelector::SLOTS[0]);
    lastPlayer().tap(QuestSelector::NEXT_BUTTON);
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(selector->counter()->text(), "0/0");
}

TEST(MissionDataTest, ClearStatusGivesTheMarksAndTheWireFieldsTheirNames)
{
    // Status 0 marks a quest as new and 2 as cleared. 1 gives neither mark, and so does 3, a value
    // outside the three used ones, which is accepted without an error.
    for (const auto& [status, isNew, isCleared] :
         {std::tuple{0u, true, false}, std::tuple{1u, false, false}, std::tuple{2u, false, true},
          std::tuple{3u, false, false}}) {
        data::CmddQuest record;
        record.clearStatus = status;
        record.questId = 9;
        record.questName = "Title";
        // Above 2147483647, the largest signed 32-bit number, so a conversion through such a type
        // would turn the cost negative.
        record.actionPoint = 4000000000u;
        record.xmlName = "q_9";
        record.difficulty = 4;
        const auto mission = MissionData::fromCmddQuest(record);
        EXPECT_EQ(mission.isNew, isNew) << status;
        EXPECT_EQ(mission.isCleared, isCleared) << status;
        EXPECT_EQ(mission.id, 9u);
        EXPECT_EQ(mission.title, "Title");
        EXPECT_EQ(mission.stamina, 4000000000) << "a large cost stays positive";
        EXPECT_EQ(mission.hexMapXmlName, "q_9");
        EXPECT_EQ(mission.difficulty, 4u);
    }
}

TEST(QuestSelectButtonTest, RefusesParametersWithoutConfigAndDifficultiesAboveSix)
{
    try {
        // The constructor itself must throw, which is why the failure is recorded on the line
        // after it.
        QuestSelectButton button(sspjplayer::PartAnimePlayerParams{});
        ADD_FAILURE() << "made without config";
    } catch (const engine::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "config is null");
    }
    // Both ends of the range, 0 and 6, are accepted and come back unchanged; 7 is the first value
    // to be refused.
    EXPECT_EQ(QuestSelectButton::checkedDifficulty(0), 0u);
    EXPECT_EQ(QuestSelectButton::checkedDifficulty(6), 6u);
    try {
        (void)QuestSelectButton::checkedDifficulty(7);
        ADD_FAILURE() << "7 accepted";
    } catch (const engine::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "difficulty is out of range");
    }
}

} // namespace
} // namespace vesk::quest
