// The HUD's typewriter on the hand-driven clock: one UTF-16 code unit a tick, whole characters only,
// its events, flush, pause and resume.

#include "vesk/adventure/display/ProgressiveText.hpp"

#include "engine/display/Juggler.hpp"
#include "engine/ui/ScrollText.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::adventure::display {
namespace {

class ProgressiveTextTest : public ::testing::Test {
protected:
    ProgressiveTextTest()
    {
        // Each entry joins the event type and the text shown at that moment, as in "complete@あい",
        // so one comparison checks order, count and timing.
        for (const char* type : {ProgressiveText::CHANGE, ProgressiveText::COMPLETE}) {
            listeners.add(typewriter.addEventListener(type, [this](engine::Event& e) {
                events.push_back(e.type() + "@" + std::string(typewriter.shownText()));
            }));
        }
    }
    // Advances by exactly one character delay at a time, so the count equals the number of code
    // units due.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            juggler.advanceTime(ProgressiveText::DELAY_PER_CHAR);
        }
    }

    engine::Juggler juggler;
    engine::ScrollText box;
    // Built on the box and the juggler, so it must be declared after them.
    ProgressiveText typewriter{box, juggler};
    engine::ListenerGroup listeners;
    std::vector<std::string> events;
};

TEST_F(ProgressiveTextTest, ShowsOneCodeUnitATickAndReportsChangeFirstAndCompleteLast)
{
    // Text left from before, which restart does not clear. That is why the change event carries
    // it.
    box.setText("前の文");
    typewriter.restart("あい");
    EXPECT_EQ(events, (std::vector<std::string>{"change@前の文"}))
        << "the box keeps its text until the first tick";
    ticks(1);
    EXPECT_EQ(typewriter.shownText(), "あ");
    // The box holds the full text while the glyph limit of 1 hides the rest, so only the limit
    // moves from tick to tick.
    EXPECT_EQ(box.text(), "あい") << "laid out whole at the first tick";
    EXPECT_EQ(box.field().revealedGlyphs(), std::optional<std::size_t>(1));
    EXPECT_FALSE(typewriter.isCompleted());
    ticks(1);
    EXPECT_EQ(typewriter.shownText(), "あい");
    EXPECT_TRUE(typewriter.isCompleted());
    EXPECT_EQ(events, (std::vector<std::string>{"change@前の文", "complete@あい"}));
    ticks(3);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(ProgressiveTextTest, ASurrogatePairShowsWholeAfterItsSecondTick)
{
    // The literal is split because a hex escape takes every hex digit that follows, and "b" would
    // otherwise become part of the last one.
    const std::string text = "a\xF0\x9F\x98\x80"
                             "b";
    // One unit for a, two for the surrogate pair and one for b, though only three characters show.
    EXPECT_EQ(ProgressiveText::lengthOf(text), 4u);
    typewriter.restart(text);
    ticks(1);
    EXPECT_EQ(typewriter.shownText(), "a");
    ticks(1);
    EXPECT_EQ(typewriter.shownText(), "a") << "half a pair shows nothing of it";
    ticks(1);
    EXPECT_EQ(typewriter.shownText(), "a\xF0\x9F\x98\x80");
    // Three ticks have passed but two glyphs show, since the limit counts characters and not code
    // units.
    EXPECT_EQ(box.field().revealedGlyphs(), std::optional<std::size_t>(2));
    ticks(1);
    EXPECT_EQ(typewriter.shownText(), text);
    EXPECT_TRUE(typewriter.isCompleted());
}

TEST_F(ProgressiveTextTest, FlushPauseResumeAndAnEmptyText)
{
    typewriter.restart("一二三四");
    ticks(1);
    typewriter.pause();
    ticks(5);
    EXPECT_EQ(typewriter.shownText(), "一") << "paused where it was";
    typewriter.resume();
    ticks(1);
    EXPECT_EQ(typewriter.shownText(), "一二");
    typewriter.flush();
    EXPECT_EQ(typewriter.shownText(), "一二三四");
    EXPECT_EQ(events.back(), "complete@一二三四");
    ticks(5);
    // The two events are the change from restart and the complete from flush.
    EXPECT_EQ(events.size(), 2u) << "flushed: no tick and no second end";

    events.clear();
    typewriter.restart("");
    // An empty text completes inside restart, with no tick and no change event.
    EXPECT_EQ(events, (std::vector<std::string>{"complete@"}));
    EXPECT_TRUE(typewriter.isCompleted());
}

} // namespace
} // namespace vesk::adventure::display
