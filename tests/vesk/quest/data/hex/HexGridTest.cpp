// The board's value types: hex addresses, kinds and the padded grid of the 5 x 14 board.

#include "vesk/quest/data/hex/HexGrid.hpp"

#include "engine/app/ArgumentError.hpp"
#include "support/SspjTestXml.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vesk::quest {
namespace {

// Checks the hex value types from the bottom up: first the axial address and its cube form, then
// the shared kind objects with their ids, then the grid that stores values by address. The grid
// tests build on the earlier ones, since an address's text is part of the grid's errors and the
// kind objects are the values stored. This helper runs an action and hands back the text of the
// ArgumentError it raises, so the exact message can be compared.
template <typename Action>
std::string argumentError(Action&& action)
{
    return sspjplayer::test::messageOf<engine::ArgumentError>(std::forward<Action>(action));
}

TEST(HexPointTest, DistanceCountsHexSteps)
{
    // The steps are the largest change among q, r and q + r. From (-3, 12) to (1, 2) these are 4,
    // 10 and 6, so 10; (1, 1) is 2 from the origin because q + r changes by 2, while (1, -1) is a
    // direct neighbour.
    const std::vector<std::tuple<HexPoint, HexPoint, double>> cases{
        {{-3, 12}, {1, 2}, 10}, {{2, 5}, {2, 5}, 0}, {{0, 0}, {1, -1}, 1},
        {{0, 0}, {-1, 1}, 1},   {{0, 0}, {1, 1}, 2}, {{-6, 13}, {4, 0}, 13}};
    for (const auto& [a, b, steps] : cases) {
        EXPECT_EQ(HexPoint::distance(a, b), steps) << a.toString() << " " << b.toString();
        EXPECT_EQ(HexPoint::distance(b, a), steps) << b.toString() << " " << a.toString();
    }
}

TEST(HexPointTest, TextCubeAndEquality)
{
    HexPoint point(1, 2);
    // The cube form keeps q and r at its ends and puts -q - r between them, so the three sum to 0:
    // (1, 2) gives 1, -3, 2.
    EXPECT_EQ(point.toCube(), CubePoint(1, -3, 2));
    EXPECT_EQ(point.toCube().toString(), "Cube(1, -3, 2)");
    EXPECT_EQ(HexPoint(-3, 12).toString(), "Hex(-3, 12)");
    const HexPoint same(1, 2);
    EXPECT_TRUE(point.equals(&same));
    EXPECT_FALSE(point.equals(nullptr));
    // The clone takes the change, so the point itself is not moved by this check.
    EXPECT_FALSE(point.equals(&point.clone().setTo(2, 1)));

    // The setters return the object itself, which lets calls be chained; the equality below holds
    // only if setToPoint() has replaced the (4, -1) set here.
    EXPECT_EQ(&point.setTo(4, -1), &point);
    EXPECT_EQ(&point.setToPoint(same), &point);
    EXPECT_EQ(point, same);
    CubePoint cube;
    EXPECT_EQ(cube.setTo(7, -9, 2).toString(), "Cube(7, -9, 2)");
}

TEST(HexTypeTest, EveryKindIsFoundByItsIdAndOnlyTheBoardKindsAreInItsRange)
{
    const std::vector<int> stops{1, 7, 8, 9, 10, 11, 12, 13, 14};
    for (const HexType* type : HexType::VALUES) {
        // Addresses are compared, not contents: there is one object per id, and the grids store
        // and compare pointers to these objects.
        EXPECT_EQ(&HexType::getById(type->id()), type) << type->toString();
        EXPECT_EQ(type->stop(), std::find(stops.begin(), stops.end(), type->id()) != stops.end())
            << type->toString();
        // UNUSED (0) and INVALID (9999) can be looked up like the others but lie outside MIN_ID to
        // MAX_ID.
        const bool placed = type != &HexType::UNUSED && type != &HexType::INVALID;
        EXPECT_EQ(placed, type->id() >= HexType::MIN_ID && type->id() <= HexType::MAX_ID) << type->toString();
    }
    EXPECT_EQ(HexType::getById(0), HexType::UNUSED);
    EXPECT_EQ(HexType::getById(9999), HexType::INVALID);
    EXPECT_EQ(HexType::toString(HexType::GOAL), "HexType(13)");
    for (const int id : {15, -1, 10000}) {
        EXPECT_EQ(argumentError([id] { (void)HexType::getById(id); }), "Unknown id: " + std::to_string(id));
    }
}

TEST(HexGridTest, OnlyTheHexesOfEachRowAreInRange)
{
    HexGrid<const HexType*> grid(5, 14);
    // Each row holds 5 hexes and every second row starts one q further left: row 3 runs from -1 to
    // 3, row 13 from -6 to -2. The points here include both ends of row 13.
    for (const HexPoint point : {HexPoint(0, 0), HexPoint(4, 0), HexPoint(0, 1), HexPoint(-1, 2),
                                 HexPoint(3, 3), HexPoint(-6, 13), HexPoint(-2, 13)}) {
        EXPECT_TRUE(grid.isValidRange(point)) << point.toString();
        grid.putValue(point, &HexType::GOAL);
        EXPECT_EQ(grid.getValue(point), &HexType::GOAL) << point.toString();
    }
    // These lie just past a row's ends or in rows 14 and -1. Writing and reading must both refuse
    // them with the same message.
    for (const HexPoint point :
         {HexPoint(5, 0), HexPoint(-1, 0), HexPoint(5, 1), HexPoint(-2, 2), HexPoint(-7, 13),
          HexPoint(-1, 13), HexPoint(0, 14), HexPoint(0, -1), HexPoint(6, -1)}) {
        EXPECT_FALSE(grid.isValidRange(point)) << point.toString();
        const std::string expected = "out of range: " + point.toString();
        EXPECT_EQ(argumentError([&] { grid.putValue(point, &HexType::BLANK); }), expected);
        EXPECT_EQ(argumentError([&] { (void)grid.getValue(point); }), expected);
    }
}

TEST(HexGridTest, RowsArePaddedToTheLastRowsShift)
{
    const HexGrid<bool> grid(5, 14, false);
    EXPECT_EQ(grid.maxPadding(), 6);
    // The left padding is the largest padding plus the row's first column: row 7 starts at -3, so
    // 6 - 3 = 3. The last row has none.
    const std::vector<std::tuple<int, int, int>> rows{
        {0, 0, 6}, {1, 0, 6}, {2, -1, 5}, {7, -3, 3}, {13, -6, 0}};
    for (const auto& [row, first, left] : rows) {
        EXPECT_EQ(grid.getFirstColumn(row), first) << row;
        EXPECT_EQ(grid.paddingLeft(row), left) << row;
    }
    // With 3 rows the last one, row 2, is shifted by 1, so the padding depends on the row count
    // and not on the width.
    EXPECT_EQ(HexGrid<bool>(5, 3, false).maxPadding(), 1);
}

TEST(HexGridTest, ForEachVisitsEveryHexInRowOrderWithOneReusedPoint)
{
    HexGrid<const HexType*> grid(5, 14);
    grid.putValue({1, 3}, &HexType::ENEMY);
    std::vector<HexPoint> seen;
    std::vector<HexPoint> used;
    const HexPoint* shared = nullptr;
    bool reused = true;
    grid.forEach([&](const HexPoint& point, const HexType* type, bool unused) {
        reused = reused && (shared == nullptr || shared == &point);
        shared = &point;
        // The point must be copied here, because the grid changes the same object for the next
        // hex; a kept reference would show a later address.
        seen.push_back(point);
        EXPECT_EQ(unused, type == &HexType::UNUSED) << point.toString();
        if (!unused) {
            used.push_back(point);
        }
    });
    // 5 x 14 hexes, the untouched ones included. They carry the unused flag, which leaves (1, 3)
    // as the only used one.
    ASSERT_EQ(seen.size(), 70U);
    EXPECT_EQ(seen.front(), HexPoint(0, 0));
    EXPECT_EQ(seen[5], HexPoint(0, 1));
    EXPECT_EQ(seen[10], HexPoint(-1, 2));
    EXPECT_EQ(seen.back(), HexPoint(-2, 13));
    EXPECT_EQ(used, std::vector{HexPoint(1, 3)});
    EXPECT_TRUE(reused);
}

TEST(HexGridTest, AKindGridRefusesAHexHoldingInvalid)
{
    HexGrid<const HexType*> kinds(5, 14);
    EXPECT_EQ(kinds.getValue({1, 6}), &HexType::UNUSED);
    // Storing INVALID is accepted; the error comes only at reading, while forEach() passes over
    // the hex and visits 69 of the 70.
    kinds.putValue({1, 6}, &HexType::INVALID);
    EXPECT_EQ(argumentError([&] { (void)kinds.getValue({1, 6}); }), "Invalid hex point: Hex(1, 6)");
    int visited = 0;
    kinds.forEach([&](const HexPoint&, const HexType*, bool) { ++visited; });
    EXPECT_EQ(visited, 69);

    // A third argument replaces UNUSED as the starting value, and a null kind is read back without
    // an error.
    const HexGrid<const HexType*> unset(5, 14, nullptr);
    EXPECT_EQ(unset.getValue({-6, 13}), nullptr);
}

TEST(HexGridTest, MarksFillAndDispose)
{
    HexGrid<bool> visited(5, 14, false);
    EXPECT_FALSE(visited.getBooleanValue({0, 0}));
    visited.putValue({-3, 12}, true);
    EXPECT_TRUE(visited.getBooleanValue({-3, 12}));
    visited.fill(true);
    int marked = 0;
    // In a grid of marks no hex counts as unused, so all 70 are counted.
    visited.forEach([&](const HexPoint&, bool value, bool unused) { marked += value && !unused ? 1 : 0; });
    EXPECT_EQ(marked, 70);

    HexGrid<std::optional<std::string>> names(5, 14);
    names.putValue({0, 0}, "qm_chip_01");
    names.dispose();
    // After dispose() no address is in range, so even a hex that held a value gives the range
    // error.
    EXPECT_FALSE(names.isValidRange({0, 0}));
    EXPECT_EQ(argumentError([&] { (void)names.getValue({0, 0}); }), "out of range: Hex(0, 0)");
    EXPECT_EQ(argumentError([] { HexGrid<bool>(5, 0); }), "Unsupported grid size");
}

} // namespace
} // namespace vesk::quest
