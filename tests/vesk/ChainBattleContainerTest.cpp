// The battle screen's state from the quest's record, and what it refuses before building anything:
// another hand-over, a quest with no enemy party left and battle data outside the data model.

#include "vesk/ChainBattleContainer.hpp"

#include "vesk/chainbattle/bean/ChainBattleBean.hpp"
#include "vesk/model/data/ChainBattleParam.hpp"
#include "vesk/model/data/ChainBattleScore.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"

#include "support/ChainBattleData.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace vesk {
namespace {

using screenparam::HexMapScreenParam;

// Goes into the record and into the expected messages, which have to name the map.
constexpr const char* MAP = "q_001_01";

// Builds a record as it stands before the quest's first battle: chainBattleParam and battleScore
// are still null, and the battle data holds two enemy parties. Callers spoil and use up that data,
// so each test case takes a record of its own.
std::shared_ptr<HexMapScreenParam> phaseOneRecord(int hp = 640)
{
    auto record =
        std::make_shared<HexMapScreenParam>(HexMapScreenParam::PHASE_BATTLE, "run", 1, MAP, "bg_area_01", 1,
                                            -1, 7, testing::battleData(), nullptr, nullptr, nullptr);
    record->hp = hp;
    return record;
}

// Returns the message of the exception that call throws, or an empty string when it returns
// normally. A refusal that does not happen therefore fails the comparison with the expected
// message.
std::string errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

TEST(ChainBattleContainerStateTest, TheFirstBattleStartsFreshAndFightsTheFirstPartyWhichLeavesTheList)
{
    // buildState changes this record by taking a party off its list, so the second build further
    // down depends on the first.
    const auto record = phaseOneRecord(640);
    const auto state = ChainBattleContainer::buildState(*record);
    EXPECT_EQ(state->skillPoint, 0);
    EXPECT_EQ(state->bgImage, "bg_battle_001");
    ASSERT_TRUE(state->battleScore);
    EXPECT_TRUE(state->battleScore->enemyMap.empty());
    EXPECT_FALSE(record->battleScore) << "the record is written only when the battle ends";

    // The current hit points are the ones passed to the record, here 640, and not the maximum of
    // 1000.
    EXPECT_EQ(std::tuple(state->partyBean->hp, state->partyBean->maxHp), std::tuple(640, 1000));
    // Flattened to id, leader and assist so that one comparison covers the order and both flags:
    // the first member leads and the sixth is the assist.
    std::vector<std::tuple<int, bool, bool>> members;
    for (const auto& member : state->partyBean->characterList) {
        members.emplace_back(member->charId, member->isLeader, member->isAssist);
    }
    EXPECT_EQ(members, (std::vector<std::tuple<int, bool, bool>>{{1, true, false},
                                                                 {2, false, false},
                                                                 {3, false, false},
                                                                 {4, false, false},
                                                                 {5, false, false},
                                                                 {6, false, true}}));

    ASSERT_EQ(state->enemyList.size(), 2U);
    EXPECT_EQ(state->enemyList[0]->enemyId, 1);
    EXPECT_FALSE(state->enemyList[0]->dropList) << "a record without drops has none";
    ASSERT_TRUE(state->enemyList[1]->dropList);
    // Reduced to type and value pairs, which compare by content where the drop pointers would
    // compare by address. The order of the drops counts too.
    std::vector<std::pair<std::uint32_t, std::int32_t>> drops;
    for (const auto& drop : *state->enemyList[1]->dropList) {
        drops.emplace_back(drop->type, drop->value);
    }
    EXPECT_EQ(drops, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{5, 300}, {6, 10}, {1, 2}}));
    ASSERT_EQ(record->battleData->enemyPartyList->size(), 1U) << "the first party is taken off for good";

    // The second battle of the quest fights the second party, whose empty drop list stays empty.
    const auto second = ChainBattleContainer::buildState(*record);
    ASSERT_EQ(second->enemyList.size(), 1U);
    EXPECT_EQ(second->enemyList[0]->enemyId, 31);
    // An empty list and a missing one are different results: here the pointer is set and the list
    // has no entries, while the first enemy of the first party has a null pointer.
    ASSERT_TRUE(second->enemyList[0]->dropList);
    EXPECT_TRUE(second->enemyList[0]->dropList->empty());
}

TEST(ChainBattleContainerStateTest, ALaterBattleCarriesTheSkillPointsTheScoreAndTheHitPoints)
{
    const auto record = phaseOneRecord(210);
    record->chainBattleParam = std::make_shared<model::ChainBattleParam>();
    record->chainBattleParam->skillPoint = 2;
    record->battleScore = std::make_shared<model::ChainBattleScore>();
    // Gives the score some content, as after a won battle, before the state is built from it.
    record->battleScore->countDefeat(1);
    const auto state = ChainBattleContainer::buildState(*record);
    EXPECT_EQ(state->skillPoint, 2);
    // Compares the pointers, so an equal copy would fail: defeats counted in this battle have to
    // land in the record's own score.
    EXPECT_EQ(state->battleScore, record->battleScore) << "one score object for the whole quest";
    EXPECT_EQ(state->partyBean->hp, 210);
}

TEST(ChainBattleContainerStateTest, ThirdBattleOnTwoPartiesNamesTheMapAndTakesNothing)
{
    const auto record = phaseOneRecord();
    (void)ChainBattleContainer::buildState(*record);
    (void)ChainBattleContainer::buildState(*record);
    // The two builds above used up both parties, so the list is empty and this build must throw
    // instead of returning a state without enemies.
    EXPECT_EQ(errorOf([&] { (void)ChainBattleContainer::buildState(*record); }),
              std::string("No enemyParty data, map: ") + MAP);
}

TEST(ChainBattleContainerStateTest, BattleDataOutsideTheModelIsRefusedNamingTheMapBeforeAnythingIsTaken)
{
    using Data = data::CmddChainBattleData;
    // Each case breaks one thing in otherwise good data and names the end of the expected message.
    // The ids sit just outside their ranges, 0 and 7 for members and 0 and 38 for enemies. They
    // are placed at the front and at the back of the lists, so checking the first entry alone
    // would not be enough. A null party gives the same message as one of five members.
    const struct {
        const char* name;
        std::function<void(Data&)> spoil;
        const char* fault;
    } cases[] = {
        {"a party of five", [](Data& d) { d.party->characterList->pop_back(); },
         "the party is not six members"},
        {"no party", [](Data& d) { d.party = nullptr; }, "the party is not six members"},
        {"no leader", [](Data& d) { d.party->characterList->front()->isLeader = false; },
         "the party has no leader"},
        {"character 7", [](Data& d) { d.party->characterList->back()->charId = 7; },
         "a member's character id is outside 1 to 6"},
        {"character 0", [](Data& d) { d.party->characterList->front()->charId = 0; },
         "a member's character id is outside 1 to 6"},
        {"no enemies", [](Data& d) { d.enemyPartyList->front()->enemyList->clear(); },
         "the enemy party has no enemies"},
        {"enemy 0", [](Data& d) { d.enemyPartyList->front()->enemyList->front()->enemyId = 0; },
         "an enemy id is outside 1 to 37"},
        {"enemy 38", [](Data& d) { d.enemyPartyList->front()->enemyList->back()->enemyId = 38; },
         "an enemy id is outside 1 to 37"},
    };
    for (const auto& c : cases) {
        const auto record = phaseOneRecord();
        c.spoil(*record->battleData);
        EXPECT_EQ(errorOf([&] { (void)ChainBattleContainer::buildState(*record); }),
                  std::string("Battle data out of range, map: ") + MAP + ": " + c.fault)
            << c.name;
        // Both parties are still listed, so the check ran before the first one was taken off.
        EXPECT_EQ(record->battleData->enemyPartyList->size(), 2U) << c.name;
    }
    const auto empty = phaseOneRecord();
    empty->battleData = nullptr;
    // Calls the check directly, without building a state. Null battle data gets the same message
    // as an empty party list.
    EXPECT_EQ(errorOf([&] { ChainBattleContainer::checkBattleData(*empty); }),
              std::string("No enemyParty data, map: ") + MAP);
}

TEST(ChainBattleContainerStateTest, TheScreenRefusesAnotherHandOverAndBadDataBeforeItTakesTheSlot)
{
    // Hands a parameter to a new screen, runs validate and returns its error text. The services
    // are left at their defaults, so validate has to reach its refusal without working ones.
    const auto open = [](std::any parameter) {
        auto screen = std::make_shared<ChainBattleContainer>(ChainBattleContainer::Services{});
        auto args = std::make_shared<common::ScreenArgs>();
        args->nextScreenParameter = std::move(parameter);
        // Noted before the screen sees the arguments, so the later comparison covers setScreenArgs
        // as well as validate. For an empty parameter it is false and must stay false.
        const bool held = args->nextScreenParameter.has_value();
        screen->setScreenArgs(args);
        const auto error = errorOf([&] { screen->validate(); });
        EXPECT_EQ(args->nextScreenParameter.has_value(), held) << "the slot is left as it was";
        return error;
    };
    EXPECT_EQ(open(std::make_shared<screenparam::ScreenJumpParam>("urn:quest:area:1")),
              "Not a HexMapScreenParam object");
    // An empty slot is refused with the same message as an object of the wrong type.
    EXPECT_EQ(open(std::any()), "Not a HexMapScreenParam object");
    auto spent = phaseOneRecord();
    spent->battleData->enemyPartyList->clear();
    // A value unlike the default of 640, so that a write to the record would show. The slot
    // receives a copy of the shared pointer, which lets the test look at the same record
    // afterwards.
    spent->hp = 77;
    EXPECT_EQ(open(spent), std::string("No enemyParty data, map: ") + MAP);
    EXPECT_EQ(std::tuple(spent->hp, spent->chainBattleParam == nullptr, spent->battleScore == nullptr),
              std::tuple(77, true, true))
        << "nothing is written back";
}

} // namespace
} // namespace vesk
