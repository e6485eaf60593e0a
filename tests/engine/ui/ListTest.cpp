/*
 * Checks how a scrolling list turns a large data set into a few row objects, and how touches on it
 * become either a scroll or a selection. The shared fixture fills a list with 10000 rows of one
 * fixed height, so a row's position can be worked out by hand and compared with what the list
 * reports. Touches go in through the stage, and frames are then advanced until the list stops
 * moving, because throws, edge bounces and page snaps go on after the finger lifts. Later cases
 * build lists of their own for short data, horizontal pages and the scroll bar thumb.
 */
#include "engine/ui/List.hpp"

#include "UiTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::engine {
namespace {

using namespace testing;

// Each row is 111 high with a gap of 40, so row i starts at 40 + i * 151 in the content, row 2 for
// example at 342. Expectations below rest on these numbers: a change to the gap, padding or row
// size must be carried into visibleRows() and the touch points.
struct ListFixture : ::testing::Test {
    Stage stage{640, 1136};
    std::shared_ptr<List> list = std::make_shared<List>();
    int changes = 0;
    ListenerHandle changeListener;

    void SetUp() override
    {
        list->setSize(640, 772);
        list->setY(200);
        ListLayout layout;
        layout.gap = 40;
        layout.paddingTop = 40;
        list->setLayout(layout);
        list->setItemRendererFactory([] { return std::make_shared<FixedRow>(598, 111); });
        std::vector<std::any> items;
        for (int i = 0; i < 10000; ++i) {
            items.emplace_back(i);
        }
        list->setDataProvider(std::move(items));
        // Added after the data is set, so nothing raised by the first fill is counted in changes.
        changeListener = list->addEventListener(List::CHANGE, [this](Event&) { ++changes; });
        stage.addChild(list);
        list->validate();
    }

    // Rows partly or wholly in view, for the list's current position.
    [[nodiscard]] std::size_t visibleRows() const
    {
        const float top = list->verticalScrollPosition();
        std::size_t count = 0;
        for (int i = 0; i < 10000; ++i) {
            const float y = 40 + static_cast<float>(i) * 151;
            // A row counts when it overlaps the 772 high window; merely touching an edge is not
            // enough. At position 0 rows 0 to 4 count, while row 5 starts at 795 and does not.
            if (y + 111 > top && y < top + 772) {
                ++count;
            }
        }
        return count;
    }
};

TEST_F(ListFixture, KeepsOnlyTheVisibleRowsWhileScrolling)
{
    // 10000 rows, 9999 gaps and the top padding make 1510000 of content; less the 772 in view,
    // 1509228 is left to scroll.
    EXPECT_NEAR(list->maxVerticalScrollPosition(), 40 + 10000 * 151 - 40 - 772, 0.5);
    std::size_t most = 0;
    for (int i = 0; i < 30; ++i) {
        drag(stage, {320, 900}, {320, 300}, 6);
        most = std::max(most, list->rendererCount());
        EXPECT_LE(list->rendererCount(), visibleRows() + 2);
    }
    ASSERT_TRUE(advanceUntil(stage, [&] { return !list->isScrolling(); }));
    // The finger travels 30 * 600 = 18000 in total, so getting past that takes the distance the
    // throws add after release.
    EXPECT_GT(list->verticalScrollPosition(), 30 * 600);
    EXPECT_LE(most, visibleRows() + 2);
    // The list must come to rest on a whole pixel, though a throw passes through fractions.
    EXPECT_EQ(list->verticalScrollPosition(), std::round(list->verticalScrollPosition()));
    for (const auto& renderer : list->activeRenderers()) {
        // any_cast on a pointer gives null for a missing or differently typed value, so the assert
        // guards the dereference.
        const auto* item = std::any_cast<int>(renderer->data());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(*item, renderer->index());
        EXPECT_NEAR(renderer->y(), 40 + renderer->index() * 151.0F, 0.01);
    }
    EXPECT_EQ(changes, 0); // no drag selected a row
}

TEST_F(ListFixture, ATapSelectsTheRowUnderIt)
{
    // Row 2 spans 40 + 2 * 151 .. + 111 in the list, which sits at y 200.
    tap(stage, {320, 200 + 40 + 302 + 50});
    EXPECT_EQ(list->selectedIndex(), 2);
    EXPECT_EQ(changes, 1);
    ASSERT_NE(list->selectedItem(), nullptr);
    EXPECT_EQ(std::any_cast<int>(*list->selectedItem()), 2);
    EXPECT_TRUE(list->rendererForIndex(2)->isSelected());
    tap(stage, {320, 200 + 40 + 302 + 50}); // a selected row stays selected
    EXPECT_EQ(changes, 1);
    list->setSelectedIndex(-1);
    EXPECT_EQ(list->selectedIndex(), -1);
    EXPECT_FALSE(list->rendererForIndex(2)->isSelected());
    tap(stage, {320, 200 + 40 + 302 + 50}); // and can be chosen again
    EXPECT_EQ(list->selectedIndex(), 2);
}

TEST_F(ListFixture, ATouchThatScrollsOrEndsInAGapSelectsNothing)
{
    // The finger moves only 20 and the content follows it, so it is the scrolling, not leaving the
    // row, that has to prevent the selection.
    drag(stage, {320, 300}, {320, 280}, 4); // began on row 0
    EXPECT_EQ(list->selectedIndex(), -1);
    // Wait for rest first: a touch on a moving list selects nothing anyway, and the gap check
    // below would then prove nothing.
    ASSERT_TRUE(advanceUntil(stage, [&] { return !list->isScrolling(); }));
    stage.touchAt(1, TouchPhase::Began, {320, 200 + 40 + 50});
    stage.touchAt(1, TouchPhase::Ended, {320, 200 + 40 + 111 + 20}); // ended in the gap below it
    EXPECT_EQ(list->selectedIndex(), -1);
}

TEST_F(ListFixture, ATouchThatStopsAThrowSelectsNothing)
{
    drag(stage, {320, 950}, {320, 250}, 3);
    stage.advanceTime(kFrame);
    // Without this check the tap could land on a list already at rest and be an ordinary
    // selection.
    ASSERT_TRUE(list->isScrolling());
    tap(stage, {320, 600});
    EXPECT_EQ(list->selectedIndex(), -1);
}

TEST_F(ListFixture, ElasticEdgesBounceBack)
{
    drag(stage, {320, 300}, {320, 700}, 8);
    EXPECT_LT(list->verticalScrollPosition(), 0);
    ASSERT_TRUE(advanceUntil(stage, [&] { return !list->isScrolling(); }));
    EXPECT_EQ(list->verticalScrollPosition(), 0);
}

TEST_F(ListFixture, NewDataClearsTheSelectionAndRedrawsTheRows)
{
    list->setSelectedIndex(1);
    // Selecting row 1 raised a change itself, so the count restarts to isolate the one caused by
    // the new data.
    changes = 0;
    list->setDataProvider({std::any(7), std::any(8)});
    EXPECT_EQ(list->selectedIndex(), -1);
    EXPECT_EQ(changes, 1);
    list->validate();
    ASSERT_EQ(list->activeRenderers().size(), 2U);
    EXPECT_EQ(std::any_cast<int>(*list->rendererForIndex(1)->data()), 8);
    // Two rows need 40 + 111 + 40 + 111 = 302, less than the 772 in view, so there is nothing to
    // scroll.
    EXPECT_EQ(list->maxVerticalScrollPosition(), 0);
}

TEST(List, WithoutAVirtualLayoutBuildsEveryRow)
{
    List list;
    list.setSize(100, 100);
    ListLayout layout;
    layout.useVirtualLayout = false;
    list.setLayout(layout);
    list.setItemRendererFactory([] { return std::make_shared<FixedRow>(100, 30); });
    list.setDataProvider({std::any(1), std::any(2), std::any(3), std::any(4), std::any(5)});
    list.validate();
    // Even without gaps the fifth row would start at 120, below the 100 high view, so a count of 5
    // shows that rows out of view are built too.
    EXPECT_EQ(list.activeRenderers().size(), 5U);
}

TEST(List, HorizontalPagesSnapToTheirWidth)
{
    Stage stage(640, 1136);
    auto list = std::make_shared<List>();
    list->setSize(600, 200);
    ListLayout layout;
    layout.direction = ListLayout::Direction::Horizontal;
    list->setLayout(layout);
    list->setSnapToPages(true);
    list->setPageSize(600, 0);
    list->setItemRendererFactory([] { return std::make_shared<FixedRow>(600, 200); });
    list->setDataProvider({std::any(1), std::any(2), std::any(3)});
    stage.addChild(list);
    list->validate();
    // The drag covers 120 of a 600 wide page, less than half, so it is the speed of the flick that
    // has to carry the list to page 1.
    drag(stage, {500, 100}, {380, 100}, 3); // a short flick
    ASSERT_TRUE(advanceUntil(stage, [&] { return !list->isScrolling(); }));
    EXPECT_EQ(list->horizontalScrollPosition(), 600);
    EXPECT_EQ(list->horizontalPageIndex(), 1);
    drag(stage, {100, 100}, {550, 100}, 10);
    ASSERT_TRUE(advanceUntil(stage, [&] { return !list->isScrolling(); }));
    EXPECT_EQ(list->horizontalScrollPosition(), 0);
}

} // namespace
} // namespace vesk::engine

namespace vesk::engine {
namespace {

TEST(List, ShowsTheThemedThumbOnlyWhileScrollingAndNeverWithoutABar)
{
    auto stage = std::make_shared<Stage>(640, 1136);
    auto makeList = [&](Scroller::ScrollBarDisplayMode mode, std::shared_ptr<Quad>& thumb) {
        auto list = std::make_shared<List>();
        list->setSize(640, 500);
        list->setScrollBarDisplayMode(mode);
        // The factory writes through a reference to the caller's variable, which therefore has to
        // outlive the list. Only the vertical thumb is recorded.
        list->setScrollBarThumbFactory([&thumb](bool vertical) {
            auto made = std::make_shared<Quad>(6, 30, vertical ? 0xFF0000 : 0x00FF00);
            if (vertical) {
                thumb = made;
            }
            return made;
        });
        list->setBackgroundSkin(std::make_shared<Quad>(88, 88, 0x000000));
        list->setItemRendererFactory([] { return std::make_shared<testing::FixedRow>(600, 100); });
        std::vector<std::any> items(50, std::any(0));
        list->setDataProvider(std::move(items));
        stage->addChild(list);
        list->validate();
        return list;
    };
    std::shared_ptr<Quad> thumb;
    auto list = makeList(Scroller::ScrollBarDisplayMode::Float, thumb);
    ASSERT_NE(thumb, nullptr);
    EXPECT_FALSE(thumb->visible());
    stage->touchAt(1, TouchPhase::Began, {300, 400});
    stage->advanceTime(testing::kFrame);
    stage->touchAt(1, TouchPhase::Moved, {300, 300});
    EXPECT_TRUE(thumb->visible());
    // The thumb's share of the 500 high track equals the view's share of the 5000 high content,
    // which gives 50.
    EXPECT_NEAR(thumb->bounds().height, 500.0F * 500 / (50 * 100), 0.5);
    stage->touchAt(1, TouchPhase::Ended, {300, 300});
    ASSERT_TRUE(testing::advanceUntil(*stage, [&] { return !list->isScrolling() && !thumb->visible(); }));
    list->removeFromParent();

    std::shared_ptr<Quad> bannerThumb;
    auto banner = makeList(Scroller::ScrollBarDisplayMode::None, bannerThumb);
    testing::drag(*stage, {300, 400}, {300, 200}, 5);
    // The thumb must exist even in this mode, since the pointer is dereferenced here.
    EXPECT_FALSE(bannerThumb->visible());
}

} // namespace
} // namespace vesk::engine
