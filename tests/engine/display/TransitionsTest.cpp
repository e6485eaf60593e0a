/*
 * Checks the easing curves, which are looked up by name and map a progress ratio to a value. Both
 * ends are tested for every registered name, and chosen points in between for some of them.
 */
#include "engine/display/Transitions.hpp"

#include "engine/app/Error.hpp"

#include <gtest/gtest.h>

namespace vesk::engine {
namespace {

TEST(TransitionsTest, EveryCurveStartsAtZeroAndEndsAtOne)
{
    for (const auto& name : Transitions::names()) {
        const auto curve = Transitions::get(name);
        EXPECT_NEAR(curve(0.0), 0.0, 1e-9) << name;
        EXPECT_NEAR(curve(1.0), 1.0, 1e-9) << name;
    }
    // The count guards the loop above against a shrunken list, and must change whenever a curve is
    // added or removed.
    EXPECT_EQ(Transitions::names().size(), 17u);
}

struct CurvePoint {
    const char* name;
    double ratio;
    double value;
};

class TransitionsValueTest : public ::testing::TestWithParam<CurvePoint> {};

TEST_P(TransitionsValueTest, KnownValues)
{
    const auto& p = GetParam();
    EXPECT_NEAR(Transitions::get(p.name)(p.ratio), p.value, 1e-6) << p.name << " at " << p.ratio;
}

// The plain curves are cubic: easeIn gives 0.5 cubed = 0.125 and easeOut 1 - 0.125 = 0.875. The
// combined ones squeeze each half: easeInOut at 0.25 is half of easeIn at 0.5, or 0.0625.
INSTANTIATE_TEST_SUITE_P(
    Curves, TransitionsValueTest,
    ::testing::Values(CurvePoint{"linear", 0.25, 0.25}, CurvePoint{"easeIn", 0.5, 0.125},
                      CurvePoint{"easeOut", 0.5, 0.875}, CurvePoint{"easeInOut", 0.5, 0.5},
                      CurvePoint{"easeInOut", 0.25, 0.0625}, CurvePoint{"easeOutIn", 0.25, 0.4375},
                      // The back curves overshoot: below 0 early, above 1 late.
                      CurvePoint{"easeInBack", 0.5, -0.0876975}, CurvePoint{"easeOutBack", 0.5, 1.0876975},
                      CurvePoint{"easeInOutBack", 0.25, -0.0438488}, CurvePoint{"easeInOutBack", 0.5, 0.5},
                      CurvePoint{"easeOutBounce", 0.5, 0.765625}, CurvePoint{"easeInBounce", 0.5, 0.234375},
                      CurvePoint{"easeOutElastic", 0.075, 1.0}, CurvePoint{"easeInElastic", 0.5, -0.015625}));

TEST(TransitionsTest, UnknownNameIsAnError)
{
    EXPECT_FALSE(Transitions::has("easeSideways"));
    try {
        (void)Transitions::get("easeSideways");
        // Reached only when the lookup did not throw.
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Invalid transition: easeSideways");
    }
}

} // namespace
} // namespace vesk::engine
