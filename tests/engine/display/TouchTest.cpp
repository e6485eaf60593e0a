/*
 * Follows input from a window position or a direct touch call to the listeners that hear it. Mouse
 * and key tests push SDL events into the queue, let the window process them for a stage and record
 * what arrives; the phase test skips the window and calls the stage itself. The design space is
 * 640 x 1136, so window positions must first pass through the letterboxed viewport, which is also
 * checked on its own.
 */
#include "engine/display/Stage.hpp"

#include "engine/display/KeyboardEvent.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/TouchEvent.hpp"

#include "engine/display/GlTestContext.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

namespace vesk::engine {
namespace {

using testing::GlTestContext;

TEST(TouchTest, FitViewportLetterboxes)
{
    struct Case {
        float w, h;
        Rectangle expected;
    };
    // The smaller of the two ratios sets the scale and the rest is split evenly. For 1080 x 1920
    // the width decides: 1080 / 640 = 1.6875, so the height is 1917 and 1.5 is left above and
    // below. For 1536 x 2048 the height decides, which leaves bars at the sides.
    const Case cases[] = {
        {640, 1136, {0, 0, 640, 1136}},
        {1080, 1920, {0, 1.5f, 1080, 1917}},
        {1536, 2048, {191.0986f, 0, 1153.8028f, 2048}},
    };
    for (const auto& c : cases) {
        const Rectangle r = Stage::fitViewport(640, 1136, c.w, c.h);
        EXPECT_NEAR(r.x, c.expected.x, 0.01f);
        EXPECT_NEAR(r.y, c.expected.y, 0.01f);
        EXPECT_NEAR(r.width, c.expected.width, 0.01f);
        EXPECT_NEAR(r.height, c.expected.height, 0.01f);
    }
}

// SDL_Event is a union, so motion and button events must fill different members. Any type but
// motion is treated as a left button event. The event is copied into the queue, so the local may
// go out of scope.
void pushMouse(Uint32 type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

TEST(TouchTest, TapAtWindowCoordinatesReachesObjectAtTwoWindowSizes)
{
    GlTestContext gl(320, 568);
    auto stage = std::make_shared<Stage>();
    auto target = std::make_shared<Quad>(100, 100);
    target->setPosition(500, 1000); // bottom-right corner of the design space
    // This quad fills the stage beneath the target. The hidden and untouchable quads added later
    // lie exactly over the target, so the tap arrives only if both are passed over.
    auto other = std::make_shared<Quad>(640, 1136);
    stage->addChild(other);
    stage->addChild(target);
    auto hidden = std::make_shared<Quad>(100, 100);
    hidden->setPosition(500, 1000);
    hidden->setVisible(false);
    auto untouchable = std::make_shared<Quad>(100, 100);
    untouchable->setPosition(500, 1000);
    untouchable->setTouchable(false);
    stage->addChild(hidden);
    stage->addChild(untouchable);

    std::vector<std::pair<TouchPhase, Point>> seen;
    const auto handle = target->addEventListener(TouchEvent::TOUCH, [&](Event& e) {
        const auto& te = static_cast<TouchEvent&>(e);
        // The lookup yields null when the event has no touch on the target. The location is asked
        // for in the target's own coordinates, so the design point (550, 1050) reads as (50, 50).
        if (const Touch* t = te.touch(*target)) {
            seen.emplace_back(t->phase(), t->location(*target));
        }
    });
    struct Size {
        int w, h, x, y;
    };
    // Design point (550, 1050): scale 0.5 in a 320 x 568 window; in 1000 x 800 the stage is
    // scaled 800/1136 and centred horizontally.
    const float s = 800.0f / 1136;
    // The casts drop fractions: in the second window the point is about (661.97, 739.44) and
    // becomes (661, 739). One pixel there covers 1.42 design points, which is why the checks below
    // allow 1.5.
    const Size sizes[] = {
        {320, 568, 275, 525},
        {1000, 800, static_cast<int>((1000 - 640 * s) / 2 + 550 * s), static_cast<int>(1050 * s)}};
    for (const auto& size : sizes) {
        gl.window.setSize(size.w, size.h);
        seen.clear();
        pushMouse(SDL_MOUSEBUTTONDOWN, size.x, size.y);
        pushMouse(SDL_MOUSEBUTTONUP, size.x, size.y);
        // Press and release are handled in one call, yet must arrive as two events with their own
        // phases.
        gl.window.processEvents(*stage);
        ASSERT_EQ(seen.size(), 2u) << size.w << "x" << size.h;
        EXPECT_EQ(seen[0].first, TouchPhase::Began);
        EXPECT_EQ(seen[1].first, TouchPhase::Ended);
        EXPECT_NEAR(seen[0].second.x, 50, 1.5f);
        EXPECT_NEAR(seen[0].second.y, 50, 1.5f);
    }
}

TEST(TouchTest, PhasesBubblingStationaryAndHover)
{
    auto stage = std::make_shared<Stage>();
    auto box = std::make_shared<DisplayObjectContainer>();
    auto left = std::make_shared<Quad>(100, 100);
    auto right = std::make_shared<Quad>(100, 100);
    right->setX(200);
    box->addChild(left);
    box->addChild(right);
    stage->addChild(box);
    std::vector<std::string> log;
    // The listener sits on the parent, so it hears events only as they bubble up from the quads;
    // the event's target tells which one was touched. Every line lists all touches the event
    // carries, including those on the other quad.
    const auto handle = box->addEventListener(TouchEvent::TOUCH, [&](Event& e) {
        const auto& te = static_cast<TouchEvent&>(e);
        std::string line = e.target() == left.get()    ? "left:"
                           : e.target() == right.get() ? "right:"
                                                       : "other:";
        for (const auto& t : te.touches()) {
            line += std::to_string(t->id()) + "=" + std::to_string(static_cast<int>(t->phase())) + ";";
        }
        log.push_back(line);
    });
    stage->touchAt(1, TouchPhase::Began, {10, 10});
    stage->touchAt(2, TouchPhase::Began, {210, 10});
    // The point now lies at the right quad's side, but a touch keeps the target it began on. Touch
    // 2 is untouched by this call and so is reported as stationary.
    stage->touchAt(1, TouchPhase::Moved, {300, 10}); // stays with its first target
    stage->touchAt(1, TouchPhase::Ended, {300, 10});
    stage->touchAt(2, TouchPhase::Ended, {210, 10});
    // Each call gives one line, and its target is that of the touch which changed. Touch 1 is
    // still listed in the event that ends it and is gone from the next.
    const std::vector<std::string> expected = {
        "left:1=1;",      // began
        "right:1=3;2=1;", // 1 stationary, 2 began
        "left:1=2;2=3;",  // 1 moved
        "left:1=4;2=3;",  // 1 ended
        "right:2=4;",     // 2 ended
    };
    EXPECT_EQ(log, expected);

    log.clear();
    stage->touchAt(0, TouchPhase::Hover, {10, 10});
    stage->touchAt(0, TouchPhase::Hover, {210, 10}); // leaving left tells left, then right
    EXPECT_EQ(log, (std::vector<std::string>{"left:0=0;", "left:0=0;", "right:0=0;"}));
    // Hovering is reported to listeners but leaves no touch behind.
    EXPECT_TRUE(stage->activeTouches().empty());
}

TEST(TouchTest, KeysReachTheStage)
{
    GlTestContext gl(64, 64);
    auto stage = std::make_shared<Stage>();
    std::vector<std::pair<std::string, std::uint32_t>> keys;
    const auto onKey = [&](Event& e) {
        keys.emplace_back(e.type(), static_cast<KeyboardEvent&>(e).keyCode());
    };
    // The handles are kept in named variables because a listener lasts no longer than its handle.
    const auto h1 = stage->addEventListener(KeyboardEvent::KEY_DOWN, onKey);
    const auto h2 = stage->addEventListener(KeyboardEvent::KEY_UP, onKey);
    for (const auto& [type, key] : {std::pair{SDL_KEYDOWN, SDLK_ESCAPE}, std::pair{SDL_KEYUP, SDLK_ESCAPE},
                                    std::pair{SDL_KEYDOWN, SDLK_AC_BACK}, std::pair{SDL_KEYUP, SDLK_SPACE},
                                    std::pair{SDL_KEYDOWN, SDLK_q}}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    gl.window.processEvents(*stage);
    // Escape and the system back key both arrive as BACK, and a letter as its upper-case
    // character: SDLK_q becomes 'Q'.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {{"keyDown", KeyboardEvent::BACK},
                                                                         {"keyUp", KeyboardEvent::BACK},
                                                                         {"keyDown", KeyboardEvent::BACK},
                                                                         {"keyUp", KeyboardEvent::SPACE},
                                                                         {"keyDown", 'Q'}};
    EXPECT_EQ(keys, expected);
}

} // namespace
} // namespace vesk::engine
