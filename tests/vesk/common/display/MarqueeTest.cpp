/*
 * Steps a scrolling text line by hand through a juggler and checks its position, its order of
 * texts and its place on the scheduler. Setting a list puts the first text at x = 640, the right
 * edge, and startAnimation() sets it moving left; when a pass ends, the next text takes over. The
 * tests watch juggler.size() to see whether a motion is still scheduled, since suspending, halting
 * and disposing must each take it off.
 */
#include "vesk/common/display/Marquee.hpp"

#include "engine/display/Juggler.hpp"
#include "engine/display/text/TextField.hpp"

#include <gtest/gtest.h>

namespace vesk::common {
namespace {

class MarqueeTest : public ::testing::Test {
protected:
    static Marquee::TextList list(std::vector<std::string> texts)
    {
        return std::make_shared<std::vector<std::string>>(std::move(texts));
    }
    // Steps the scheduler in frames of 1/60 s.
    void run(double seconds)
    {
        // The small margin keeps rounding in the summed time from adding a frame. A part of a
        // frame counts as a whole one, so the time run can be slightly longer than asked.
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
            juggler.advanceTime(1.0 / 60);
        }
    }

    engine::Juggler juggler;
    std::shared_ptr<Marquee> marquee = std::make_shared<Marquee>(juggler, "", 640, 32);
};

TEST_F(MarqueeTest, TwoTextsRotateAndTheListIsBackInOrderAfterACycle)
{
    const auto texts = list({"first", "second"});
    marquee->setTexts(texts);
    EXPECT_EQ(marquee->currentText(), "first");
    EXPECT_FLOAT_EQ(marquee->textField()->x(), 640);
    EXPECT_FALSE(marquee->hasStarted());
    marquee->startAnimation();
    const double pass = Marquee::durationOf("first", 640);

    // Five units fall under the lower bound, so the pass lasts 640 / 22 * 0.5 = 14.55 s; the extra
    // 0.02 s carries it just into the second text.
    run(pass + 0.02);
    EXPECT_EQ(marquee->currentText(), "second");
    EXPECT_EQ(marquee->textField()->text(), "second");
    EXPECT_GT(marquee->textField()->x(), 600);
    // Both texts were taken once: the held list is in its first order again.
    EXPECT_EQ(*texts, (std::vector<std::string>{"first", "second"}));
    run(Marquee::durationOf("second", 640));
    EXPECT_EQ(marquee->currentText(), "first");
    EXPECT_EQ(marquee->textField()->text(), "first");
    EXPECT_EQ(marquee->texts(), texts);
}

TEST_F(MarqueeTest, TheSameListChangesNothingWhileAnEqualListRestarts)
{
    const auto texts = list({"a", "b"});
    marquee->setTexts(texts);
    marquee->startAnimation();
    run(1);
    const float x = marquee->textField()->x();
    // Compared by pointer: the list already held is ignored and the scroll goes on, while a new
    // list with equal contents starts over at 640.
    marquee->setTexts(texts);
    EXPECT_EQ(marquee->currentText(), "a");
    EXPECT_FLOAT_EQ(marquee->textField()->x(), x);

    marquee->setTexts(list({"a", "b"}));
    EXPECT_EQ(marquee->currentText(), "a");
    EXPECT_FLOAT_EQ(marquee->textField()->x(), 640);
}

TEST_F(MarqueeTest, SuspendAndResumeKeepThePosition)
{
    marquee->setTexts(list({"news"}));
    marquee->startAnimation();
    run(2);
    const float x = marquee->textField()->x();
    EXPECT_LT(x, 640);
    marquee->suspendAnimation();
    run(3);
    EXPECT_FLOAT_EQ(marquee->textField()->x(), x);
    marquee->resumeAnimation();
    // A second resume must not schedule the motion twice, which would double the speed.
    marquee->resumeAnimation();
    EXPECT_EQ(juggler.size(), 1U);
    run(1);
    EXPECT_LT(marquee->textField()->x(), x);
}

TEST_F(MarqueeTest, DurationsFollowTheLengthInUtf16Units)
{
    struct Case {
        std::string text;
        double seconds;
    };
    // Half a second per UTF-16 unit, with a lower bound of 640 / 22 units. 29 units would give
    // 14.5 s and are raised to 14.55 s, 40 give 20 s, and the 46 kana give 23 s although they take
    // 138 bytes.
    const Case cases[] = {
        {std::string(29, 'x'), 640.0 / 22 * 0.5}, // 14.55 s, the band's lower bound
        {std::string(40, 'x'), 20},
        {"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん",
         23.0},
        {"\xF0\x9F\x98\x80", 640.0 / 22 * 0.5}, // one emoji, two units
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Marquee::durationOf(c.text, 640), c.seconds, 1e-9) << c.text;
    }
    EXPECT_EQ(Marquee::utf16Length("\xF0\x9F\x98\x80"), 2U);
    EXPECT_NEAR(Marquee::durationOf(std::string(29, 'x'), 640), 14.545, 0.001);
}

TEST_F(MarqueeTest, AnEmptyTextHaltsAndNullHidesTheTicker)
{
    marquee->setTexts(list({"one", ""}));
    marquee->startAnimation();
    run(Marquee::durationOf("one", 640) + 0.05);
    EXPECT_EQ(marquee->currentText(), "");
    EXPECT_EQ(juggler.size(), 0U);

    marquee->setTexts(nullptr);
    EXPECT_FALSE(marquee->textField()->visible());
    // Hiding does not reset the started state, yet a further start has no text to move and
    // schedules nothing.
    EXPECT_TRUE(marquee->hasStarted());
    marquee->startAnimation();
    EXPECT_EQ(juggler.size(), 0U);
}

TEST_F(MarqueeTest, LongAndMalformedTextsRun)
{
    marquee->setTexts(list({std::string(100000, 'w'), "\xC3\x28\xFF\xFE broken"}));
    marquee->startAnimation();
    // 100000 units at half a second each; there is no upper bound on the duration.
    EXPECT_NEAR(marquee->motion()->totalTime(), 50000, 1e-6);
    EXPECT_GT(marquee->scrollWidth(), 640);
    run(0.5);
}

TEST_F(MarqueeTest, DisposeTakesTheMotionOffTheScheduler)
{
    marquee->setTexts(list({"bye"}));
    marquee->startAnimation();
    EXPECT_EQ(juggler.size(), 1U);
    marquee->dispose();
    EXPECT_EQ(juggler.size(), 0U);
    marquee->resumeAnimation();
    EXPECT_EQ(juggler.size(), 0U);
}

} // namespace
} // namespace vesk::common
