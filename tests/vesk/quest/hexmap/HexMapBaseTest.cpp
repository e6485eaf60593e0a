// The board view's route over small pages, its pixel rule and the page swap's errors.

#include "vesk/quest/hexmap/HexMapBase.hpp"

#include "engine/app/ArgumentError.hpp"
#include "support/SspjTestXml.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::quest {
namespace {

// Walks small pages written as short lists of hexes and compares the halts, pixel positions and
// error texts with fixed values. gridOf() turns a list into the type grid that getRoute() walks,
// while itemsOf() turns one into the data items that reload() takes. Both keep the list's order,
// so a hex listed twice shows which entry wins. Expected routes name the hexes where the walk
// halts, not the path pieces it passes through.
struct Hex {
    int q;
    int r;
    const HexType& type;
};

HexMapBase::TypeGrid gridOf(const std::vector<Hex>& page)
{
    HexMapBase::TypeGrid grid(HexMapBase::NUM_COLUMNS, HexMapBase::NUM_ROWS);
    for (const auto& hex : page) {
        // The grid holds the address of the kind, not a copy, so each Hex must refer to a HexType
        // that outlives the grid.
        grid.putValue({hex.q, hex.r}, &hex.type);
    }
    return grid;
}

std::vector<HexMapDataItem> itemsOf(const std::vector<Hex>& page)
{
    std::vector<HexMapDataItem> items;
    for (const auto& hex : page) {
        items.emplace_back(HexPoint(hex.q, hex.r), hex.type, std::nullopt);
    }
    return items;
}

struct RouteCase {
    const char* name;
    std::vector<Hex> page;
    std::vector<HexPoint> route;
};

class RouteTest : public testing::TestWithParam<RouteCase> {};

TEST_P(RouteTest, WalksFromTheStartHex)
{
    const auto& row = GetParam();
    EXPECT_EQ(HexMapBase::getRoute(gridOf(row.page), HexMapBase::START_HEX), row.route);
}

const auto& B = HexType::BLANK;

// From (-3, 12), up-left is (-3, 11), up-right (-2, 11) and right (-2, 12). A LEFT_UP piece at
// (-3, 11) carries the walk on to (-3, 10), where the enemy makes it halt, so the route records
// (-3, 10) and not the piece. RIGHT_UP at (-3, 9) leads to the empty (-2, 8), so that route ends
// at its last halt, (-3, 10).
INSTANTIATE_TEST_SUITE_P(
    Pages, RouteTest,
    testing::Values(
        RouteCase{"straightPathHaltsOnlyAtStops",
                  {{-3, 12, B},
                   {-3, 11, HexType::LEFT_UP},
                   {-3, 10, HexType::ENEMY},
                   {-3, 9, HexType::LEFT_UP},
                   {-3, 8, HexType::GOAL}},
                  {{-3, 12}, {-3, 10}, {-3, 8}}},
        RouteCase{"upLeftComesBeforeUpRight",
                  {{-3, 12, B}, {-3, 11, B}, {-2, 11, B}},
                  {{-3, 12}, {-3, 11}, {-2, 11}}},
        RouteCase{"aHorizontalBarWhoseLeftWasPassedTurnsRight",
                  {{-3, 12, B},
                   {-3, 11, HexType::TREASURE_R},
                   {-2, 11, HexType::HORIZONTAL_BAR},
                   {-1, 11, HexType::GOAL}},
                  {{-3, 12}, {-3, 11}, {-1, 11}}},
        RouteCase{"aPieceIntoAnEmptyHexEndsAtTheLastStop",
                  {{-3, 12, B},
                   {-3, 11, HexType::LEFT_UP},
                   {-3, 10, HexType::TREASURE_SR},
                   {-3, 9, HexType::RIGHT_UP},
                   {-2, 7, HexType::GOAL}},
                  {{-3, 12}, {-3, 10}}},
        RouteCase{"aPieceOffTheBoardIsADeadEnd", {{-3, 12, B}, {-3, 13, HexType::LEFT_DOWN}}, {{-3, 12}}},
        RouteCase{"anUnusedStartIsTheWholeRoute", {{-3, 11, B}}, {{-3, 12}}},
        RouteCase{"theGoalEndsTheRouteBesideOpenHexes",
                  {{-3, 12, B}, {-3, 11, HexType::GOAL}, {-3, 10, B}, {-2, 10, B}},
                  {{-3, 12}, {-3, 11}}},
        RouteCase{"aNextPageHexEndsTheRoute",
                  {{-3, 12, B}, {-3, 11, HexType::NEXT_PAGE}, {-3, 10, B}},
                  {{-3, 12}, {-3, 11}}},
        RouteCase{
            "noHexIsEnteredTwice", {{-3, 12, B}, {-2, 12, B}, {-3, 13, B}}, {{-3, 12}, {-2, 12}, {-3, 13}}},
        RouteCase{
            "theLaterEntryOfAHexWins",
            {{-3, 12, B}, {-3, 11, HexType::GOAL}, {-3, 11, HexType::RIGHT_UP}, {-2, 10, HexType::BOSS}},
            {{-3, 12}, {-2, 10}}}),
    [](const testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

TEST(RouteTest, AStartOffTheBoardIsNamed)
{
    // Nothing is marked as passed, so the error comes from the start hex alone.
    HexGrid<bool> footprint(HexMapBase::NUM_COLUMNS, HexMapBase::NUM_ROWS, false);
    EXPECT_EQ(sspjplayer::test::messageOf<engine::ArgumentError>([&] {
                  (void)HexMapBase::getNextHex(gridOf({}), {3, 12}, footprint);
              }),
              "current hex type not found: Hex(3, 12)");
}

TEST(HexMapBaseTest, HexesStandByThePixelRule)
{
    // The four points fit x = 138 + 78 * (q + r / 2) and y = 155 + 67.5 * r. For (-3, 12) that
    // gives 138 + 78 * 3 = 372 and 155 + 810 = 965; in the odd row 13, (-6, 13) stands half a step
    // in, at 138 + 39 = 177.
    EXPECT_EQ(HexMapBase::positionOf({-3, 12}), (engine::Point{372, 965}));
    EXPECT_EQ(HexMapBase::positionOf({0, 0}), (engine::Point{138, 155}));
    EXPECT_EQ(HexMapBase::positionOf({-6, 13}), (engine::Point{177, 1032.5F}));
    EXPECT_EQ(HexMapBase::positionOf({4, 0}), (engine::Point{450, 155}));
}

TEST(HexMapBaseTest, ReloadKeepsTheLaterKindAndRefusesHexesOffTheBoardOrInvalid)
{
    HexMapBase board;
    board.reload(itemsOf({{-3, 12, B}, {-3, 12, HexType::GOAL}}));
    EXPECT_EQ(board.typeGrid().getValue({-3, 12}), &HexType::GOAL);
    EXPECT_EQ(board.iconLocationAt({4, 0}), (engine::Point{450, 155}));

    EXPECT_EQ(sspjplayer::test::messageOf<engine::ArgumentError>([&] {
                  board.reload(itemsOf({{-3, 12, B}, {1, 12, B}}));
              }),
              "out of range: Hex(1, 12)");
    // The refused page lists (-3, 12) as blank ahead of its bad hex, so GOAL here shows that a
    // failed reload does not overwrite even the hexes it read first.
    EXPECT_EQ(board.typeGrid().getValue({-3, 12}), &HexType::GOAL);
    EXPECT_EQ(sspjplayer::test::messageOf<engine::ArgumentError>([&] {
                  // The INVALID kind is refused with a message of its own, apart from the range
                  // error above.
                  board.reload(itemsOf({{-2, 5, HexType::INVALID}}));
              }),
              "Invalid hex point: Hex(-2, 5)");
    board.dispose();
}

} // namespace
} // namespace vesk::quest
