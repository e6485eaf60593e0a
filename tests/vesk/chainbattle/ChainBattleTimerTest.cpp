/*
 * Plays short scripts on a puzzle timer and compares everything it reports, in order, with an
 * expected log. The fixture fills one list of strings from the callbacks given to the timer and
 * from the events that reach the stage, so their order against each other is checked too. The
 * scripts step the timer by hand, and a check action adds a line with its visible state to the
 * same list. Two further tests look at the bonus pop-up and at the clips inside the dial.
 */
#include "vesk/chainbattle/ChainBattleTimer.hpp"

#include "vesk/chainbattle/NormalNumber.hpp"
#include "vesk/chainbattle/enum/ChainBattleTimerType.hpp"

#include "engine/timeline/MovieClip.hpp"

#include "BattleStage.hpp"

#include <cstdio>

namespace vesk::chainbattle {
namespace {

enum class Op { SetTime, Step, AddPoint, AddFever, End, Check };

struct Action {
    Op op;
    // Seconds for the operations that take a time. End and Check ignore it, so their constants
    // leave it at zero.
    double value = 0;
};

struct TimerCase {
    // Becomes part of the generated test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<Action> actions;
    std::vector<std::string> log;
};

Action setTime(double s)
{
    return {Op::SetTime, s};
}
Action step(double s = 1.0 / 30)
{
    return {Op::Step, s};
}
Action addPoint(double s)
{
    return {Op::AddPoint, s};
}
Action addFever(double s)
{
    return {Op::AddFever, s};
}
const Action END{Op::End};
const Action CHECK{Op::Check};

std::string count(std::int32_t value)
{
    return "count " + std::to_string(value);
}
const std::string NO_COUNT = count(ChainBattleTimer::NO_COUNT);

class ChainBattleTimerTest : public testing::BattleStage {
protected:
    void SetUp() override
    {
        timer = ChainBattleTimer::create(bundle(), schedule,
                                         {[this] { log.emplace_back("blinkStart"); },
                                          [this] { log.emplace_back("blinkStop"); },
                                          [this](std::int32_t value) { log.push_back(count(value)); }});
        stage->addChild(timer);
        for (const char* event :
             {ChainBattleTimer::FeverStart, ChainBattleTimer::FeverEnd, ChainBattleTimer::TimeOver}) {
            // The events bubble: they reach the stage.
            handles.push_back(
                stage->addEventListener(event, [this, event](engine::Event&) { log.emplace_back(event); }));
        }
        // By now the new timer has reported one blinkStop. It is checked and cleared here so that
        // each script's expected log begins with its own first action.
        EXPECT_EQ(log, std::vector<std::string>{"blinkStop"});
        log.clear();
    }

    // The type, dial frame, number (with its scale), base time and whether the dial pulses.
    std::string check() const
    {
        std::string line = "check " + timer->timerType().name() + " frame " +
                           std::to_string(timer->dial()->currentFrame()) + " number ";
        const auto number = timer->number();
        // The number is gone once the time has run out, so the pointer is tested before use. The
        // scale is x2 once a last count has been reported and x1 before that.
        line += number
                    ? std::to_string(number->value()) + " x" + vesk::testing::formatNumber(number->scaleX())
                    : "none";
        char time[32];
        // Two decimals hide the rounding of repeated steps: 5 - 1/30 is 4.9667 and prints as 4.97.
        std::snprintf(time, sizeof time, " time %.2f", timer->time());
        line += time;
        // The pulse is inferred from entries in both the juggler and the schedule; the dial itself
        // is not asked.
        if (juggler.size() > 0 && schedule.size() > 0) {
            line += " pulsing";
        }
        return line;
    }

    std::shared_ptr<ChainBattleTimer> timer;
    std::vector<std::string> log;
    std::vector<engine::ListenerHandle> handles;
};

class ChainBattleTimerScriptTest : public ChainBattleTimerTest,
                                   public ::testing::WithParamInterface<TimerCase> {};

TEST_P(ChainBattleTimerScriptTest, PlaysTheScriptAgainstTheLog)
{
    for (const Action& action : GetParam().actions) {
        switch (action.op) {
        case Op::SetTime:
            timer->setTime(action.value);
            break;
        case Op::Step:
            timer->step(action.value);
            break;
        case Op::AddPoint:
            timer->addPoint(action.value);
            break;
        case Op::AddFever:
            timer->addFever(action.value);
            break;
        case Op::End:
            timer->end();
            break;
        case Op::Check:
            log.push_back(check());
            break;
        }
    }
    // Comparing the whole list at once also catches an extra, missing or swapped report.
    EXPECT_EQ(log, GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ChainBattleTimerScriptTest,
    ::testing::Values(
        TimerCase{"fiveSecondsStartInBaseAndPulseOnTheFirstStep",
                  {setTime(5), CHECK, step(), CHECK, step(), CHECK},
                  {NO_COUNT, "check base frame 1 number 5 x1 time 5.00", "blinkStart",
                   "check limit frame 1 number 5 x1 time 4.97 pulsing", count(5),
                   "check limit frame 1 number 5 x2 time 4.93 pulsing"}},
        TimerCase{"threeSecondsStartInLimitCountingThree",
                  {setTime(3), CHECK},
                  {"blinkStart", count(3), "check limit frame 1 number 3 x2 time 3.00"}},
        TimerCase{"theDialFollowsTheDrainedShare",
                  {setTime(10), step(5), CHECK, step(4.99), CHECK},
                  {NO_COUNT, NO_COUNT, "check base frame 7 number 5 x1 time 5.00 pulsing", NO_COUNT,
                   "blinkStart", "check limit frame 12 number 1 x1 time 0.01 pulsing"}},
        TimerCase{"aTimeSphereAtTwoSecondsGivesPointThenLimitFromTwo",
                  {setTime(2), addPoint(3), CHECK, step(1.5), CHECK, step(1.5), CHECK},
                  {"blinkStart", count(2), "blinkStop", NO_COUNT, "check point frame 1 number 3 x1 time 2.00",
                   NO_COUNT, "check point frame 7 number 2 x1 time 2.00", "blinkStart", count(2),
                   "check limit frame 1 number 2 x2 time 2.00 pulsing"}},
        TimerCase{"anOvershootCarriesOverToTheNextPool",
                  {setTime(10), addFever(0.05), CHECK, step(0.07), CHECK},
                  {NO_COUNT, "blinkStop", "FeverStart", NO_COUNT,
                   "check fever frame 1 number 1 x1 time 10.00", "blinkStop", NO_COUNT, "FeverEnd",
                   "check base frame 1 number 10 x1 time 9.98"}},
        TimerCase{"endInFeverGivesTimeOverThenFeverEnd",
                  {setTime(10), addFever(3), END, step(), CHECK},
                  {NO_COUNT, "blinkStop", "FeverStart", NO_COUNT, "blinkStart", count(0), "blinkStop",
                   "TimeOver", "FeverEnd", "check base frame 13 number none time -0.03 pulsing"}},
        TimerCase{"endInBonusTimeGivesTimeOverOnly",
                  {setTime(10), addPoint(3), END, step(), CHECK},
                  {NO_COUNT, "blinkStop", NO_COUNT, "blinkStart", count(0), "blinkStop", "TimeOver",
                   "check base frame 13 number none time -0.03 pulsing"}},
        TimerCase{"afterTheTimeOverNothingMoves",
                  {setTime(0.05), step(), step(), step(), step(), CHECK, setTime(6), CHECK},
                  {"blinkStart", count(1), count(0), "blinkStop", "TimeOver",
                   "check base frame 13 number none time -0.02 pulsing", NO_COUNT,
                   "check base frame 1 number 6 x1 time 6.00 pulsing"}}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

TEST_F(ChainBattleTimerTest, TheBonusPopUpPlaysOnceAndLeaves)
{
    timer->setTime(10);
    timer->addPoint(3);
    const std::size_t withPopUp = timer->numChildren();
    const auto popUp = std::dynamic_pointer_cast<engine::MovieClip>(timer->childAt(withPopUp - 1));
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->linkage(), "TimePlus");
    EXPECT_EQ(vesk::testing::frameOf(*popUp->childClip("main_mc")->childClip("number_mc")), "number3");
    EXPECT_EQ(popUp->x(), 60);
    frames(10);
    // The timer was not stepped during these ten frames, so the pop-up leaves by the stage's
    // frames alone.
    EXPECT_EQ(timer->numChildren(), withPopUp - 1);
    EXPECT_TRUE(popUp->disposed());
}

TEST_F(ChainBattleTimerTest, TheLimitDialRunsTheBackgroundsNestedClips)
{
    const auto background = timer->dial()->childClip("bg_mc");
    timer->setTime(3);
    EXPECT_EQ(vesk::testing::frameOf(*background), "limit");
    // The background stands still on its label while the clip nested in it runs, so stopping the
    // parent must not stop the child.
    EXPECT_FALSE(background->player().isPlaying());
    EXPECT_TRUE(background->childClip("glow_mc")->player().isPlaying());
    // The fixture still holds the timer, so the step below reaches a disposed object that is alive
    // in memory.
    timer->dispose();
    timer->step(1); // a disposed timer ignores the puzzle
}

} // namespace
} // namespace vesk::chainbattle
