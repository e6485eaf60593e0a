/*
 * Pins down how a recorded drag is turned into evenly spaced anchors. A table of small drags fixes
 * the choice of the next point and the edge cases, and two further tests cover the smallest brush
 * and a long curve. Drags run from oldest to newest, while anchors come out from newest to oldest.
 */
#include "vesk/chainbattle/util/TrailResampler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vesk::chainbattle {
namespace {

using engine::Point;

// One drag with the anchors expected from it. The two lists run in opposite directions, so the
// first anchor matches the last point.
struct ResampleCase {
    const char* name;
    std::vector<Point> points; // oldest first
    int brush;
    std::vector<Point> anchors; // newest first
};

class TrailResamplerTest : public testing::TestWithParam<ResampleCase> {};

TEST_P(TrailResamplerTest, LaysAnchorsBackwardsFromTheNewestPoint)
{
    const auto& c = GetParam();
    // Filled with a stray point on purpose: the results must replace the old content, which the
    // case without points shows by expecting an empty list.
    std::vector<Point> anchors{{-1, -1}};
    TrailResampler::resample(c.points, c.brush, anchors);
    ASSERT_EQ(anchors.size(), c.anchors.size());
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        EXPECT_NEAR(anchors[i].x, c.anchors[i].x, 1e-4) << "anchor " << i;
        EXPECT_NEAR(anchors[i].y, c.anchors[i].y, 1e-4) << "anchor " << i;
    }
}

// With a brush of 10, the tie starts at (0, 20): (0, 11) is 9 away and (11, 20) is 11 away, both
// off by 1. The older (11, 20) wins, and the anchor lands 10 along that line at (10, 20). In the
// nearer case, (0, 30) is only 4 from (0, 26), so the anchor overshoots it to (0, 36).
INSTANTIATE_TEST_SUITE_P(
    Drags, TrailResamplerTest,
    testing::Values(
        ResampleCase{"noPointsNoAnchors", {}, 10, {}},
        ResampleCase{"aSinglePointIsTheOnlyAnchor", {{5, 5}}, 10, {{5, 5}}},
        ResampleCase{"aStraightDragOfTwoPointsHasNoSegment", {{0, 0}, {300, 0}}, 10, {{300, 0}}},
        ResampleCase{"aFarStretchIsCutIntoBrushLengthsAndTheOldestIsNeverReached",
                     {{0, 0}, {0, 50}, {40, 50}},
                     10,
                     {{40, 50}, {30, 50}, {20, 50}, {10, 50}, {0, 50}}},
        ResampleCase{"theCandidateNearestTheBrushLengthWins",
                     {{0, 0}, {0, 9}, {0, 10}, {0, 11}, {0, 20}},
                     10,
                     {{0, 20}, {0, 10}, {0, 0}}},
        ResampleCase{"ofEquallyGoodCandidatesTheOlderWins",
                     {{50, 50}, {10, 30}, {11, 20}, {0, 11}, {0, 20}},
                     10,
                     {{0, 20}, {10, 20}, {10, 30}}},
        ResampleCase{
            "aNearerCandidatePutsTheAnchorBeyondIt", {{0, 0}, {0, 30}, {0, 26}}, 10, {{0, 26}, {0, 36}}},
        ResampleCase{
            "aBrushOfZeroStepsByOne", {{0, 0}, {0, 5}, {3, 5}}, 0, {{3, 5}, {2, 5}, {1, 5}, {0, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrailResampler, ABrushNarrowerThanAUnitCountsAsOneUnit)
{
    EXPECT_EQ(TrailResampler::brushLength(0.4f), 1);
    EXPECT_EQ(TrailResampler::brushLength(0), 1);
    EXPECT_EQ(TrailResampler::brushLength(7.9f), 7);
    EXPECT_EQ(TrailResampler::brushLength(24), 24);

    // A long drag with that brush ends with segments of one unit.
    const std::vector<Point> drag{{0, 0}, {0, 5}, {300, 5}};
    std::vector<Point> anchors;
    TrailResampler::resample(drag, TrailResampler::brushLength(0.4f), anchors);
    // The stretch of 300 units gives 300 steps of one unit plus the newest point itself.
    ASSERT_EQ(anchors.size(), 301u);
    EXPECT_NEAR(anchors.back().x, 0, 1e-3);
}

// A drag recorded along a quarter circle, a point every 2 units: the anchors lie one brush
// length apart, and the last lies near the second-oldest point.
TEST(TrailResampler, ACurvedDragGetsAnchorsOneBrushLengthApart)
{
    std::vector<Point> drag;
    for (int i = 0; i <= 150; ++i) {
        // The arc is 200 * pi / 2, about 314 units long, so 150 steps put the points some 2.1
        // apart and a brush of 24 fits about 13 times.
        const double angle = i / 150.0 * M_PI / 2;
        drag.push_back({static_cast<float>(320 + 200 * std::cos(angle)),
                        static_cast<float>(454 + 200 * std::sin(angle))});
    }
    std::vector<Point> anchors;
    TrailResampler::resample(drag, 24, anchors);
    ASSERT_GT(anchors.size(), 10u);
    for (std::size_t i = 1; i < anchors.size(); ++i) {
        EXPECT_NEAR(std::hypot(anchors[i].x - anchors[i - 1].x, anchors[i].y - anchors[i - 1].y), 24, 1e-3);
    }
    // The limit is 24 * 1.1 + 2 = 28.4 units, measured to drag[1], the second-oldest point.
    EXPECT_LT(std::hypot(anchors.back().x - drag[1].x, anchors.back().y - drag[1].y), 24 * 1.1 + 2);
}

} // namespace
} // namespace vesk::chainbattle
