/*
 * Checks list rows on a real stage with a GL context: when a tap selects a row, how the menu list
 * lays out and redraws its rows, and where an item row gets its background. The fixture holds the
 * context, one small texture and the stage, while the tests build their own lists and rows. Layout
 * and drawing are deferred, so validate() has to run before positions, children or texts are read.
 * Touches are sent to the stage at a point, so the row has to be on the stage and under that point
 * to react.
 */
#include "vesk/common/display/list/CommonSelectList.hpp"
#include "vesk/common/display/list/CommonSelectListItemRenderer.hpp"
#include "vesk/common/display/list/ItemInfoListItemRenderer.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Texture.hpp"
#include "engine/ui/UiTestSupport.hpp"

#include <gtest/gtest.h>

namespace vesk::common {
namespace {

using namespace engine;
using engine::testing::GlTestContext;

// title() returns a reference to text_, so an entry has to live as long as a row may read its
// title; the data given to the list holds it by shared_ptr.
struct Entry : model::ICommonSelectListItem {
    Entry(std::string text, bool fresh) : text_(std::move(text)), fresh_(fresh) {}
    [[nodiscard]] bool isNew() const override { return fresh_; }
    [[nodiscard]] const std::string& title() const override { return text_; }
    std::string text_;
    bool fresh_;
};

// A menu row that takes its pictures from the test.
class MenuRow : public CommonSelectListItemRenderer {
public:
    explicit MenuRow(std::shared_ptr<Texture> texture) : texture_(std::move(texture)) {}
    // Tells a real redraw from a skipped one, which the finished picture could not show.
    int draws = 0;

protected:
    void drawNewData() override
    {
        // The base class still does the drawing, so counting changes nothing about the row under
        // test.
        ++draws;
        CommonSelectListItemRenderer::drawNewData();
    }
    [[nodiscard]] const model::ICommonSelectListItem& getDataItem() const override
    {
        // any_cast needs the exact stored type, so the data must be put in as shared_ptr<Entry>; a
        // pointer to the interface would throw std::bad_any_cast. The cast yields a temporary copy
        // of the pointer, and the returned reference stays good because the row's data still holds
        // the entry.
        return *std::any_cast<std::shared_ptr<Entry>>(*data());
    }
    [[nodiscard]] std::shared_ptr<Texture> getBGTexture() const override { return texture_; }
    [[nodiscard]] std::shared_ptr<Texture> getNewFlagTexture() const override { return texture_; }

private:
    std::shared_ptr<Texture> texture_;
};

class ListRowsTest : public ::testing::Test {
protected:
    // Must stay the first member: the texture is made with its renderer, and members are destroyed
    // in reverse order, so the context also outlives the texture.
    GlTestContext gl{640, 1136};
    std::shared_ptr<Texture> texture = Texture::fromColor(*gl.renderer, 40, 20, 0xFFFF0000);
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(640, 1136);
};

// Plays short touch scripts against a fresh row per case. A selection needs the touch that began
// on the row to end on it too, with no scroll start or removal in between.
TEST_F(ListRowsTest, TapSelectionFollowsOneTouchAndDropsItOnScrollOrRemoval)
{
    // Steps ending in 2 use touch id 2, the others that touch use id 1, so a script can overlap
    // two fingers.
    enum class Step { Began, Began2, Ended, Ended2, EndedOutside, ScrollStart, Remove };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        // Also gives the expected selected state: one change means the row ends up selected, none
        // means it does not.
        int changes;
    };
    const std::vector<Row> rows = {
        {"inside", {Step::Began, Step::Ended}, 1},
        {"ended outside", {Step::Began, Step::EndedOutside}, 0},
        {"scroll between", {Step::Began, Step::ScrollStart, Step::Ended}, 0},
        {"second touch ignored", {Step::Began, Step::Began2, Step::Ended2}, 0},
        {"first touch still counts", {Step::Began, Step::Began2, Step::Ended2, Step::Ended}, 1},
        {"removed from the stage", {Step::Began, Step::Remove, Step::Ended}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto list = std::make_shared<List>();
        auto renderer = std::make_shared<MenuRow>(texture);
        renderer->setPosition(20, 300);
        // The row is a child of the stage and not of the list, so this link is what ties it to the
        // list's scroll event.
        renderer->setOwner(list.get());
        stage->addChild(renderer);
        renderer->validate();
        int changes = 0;
        const auto listener =
            renderer->addEventListener(ListItemRenderer::CHANGE, [&](Event&) { ++changes; });
        // With the row at (20, 300) this is (80, 50) in its own space, while the outside point
        // (100, 600) lies 300 below its top.
        const Point inside{100, 350};
        for (const Step step : row.steps) {
            switch (step) {
            case Step::Began:
                stage->touchAt(1, TouchPhase::Began, inside);
                break;
            case Step::Began2:
                stage->touchAt(2, TouchPhase::Began, inside);
                break;
            case Step::Ended:
                stage->touchAt(1, TouchPhase::Ended, inside);
                break;
            case Step::Ended2:
                stage->touchAt(2, TouchPhase::Ended, inside);
                break;
            case Step::EndedOutside:
                stage->touchAt(1, TouchPhase::Ended, {100, 600});
                break;
            case Step::ScrollStart:
                list->dispatchEventWith(Scroller::SCROLL_START);
                break;
            case Step::Remove:
                // Put back at once in the same place, so the following Ended hits a row that is on
                // the stage again. No change then shows that the removal itself dropped the touch.
                stage->removeChild(*renderer);
                stage->addChild(renderer);
                break;
            }
        }
        EXPECT_EQ(changes, row.changes);
        EXPECT_EQ(renderer->isSelected(), row.changes == 1);
        // Taken off so that touches of the next case cannot land on this row.
        stage->removeChild(*renderer, true);
    }
}

TEST_F(ListRowsTest, MenuRowsShowTheNewFlagAboveAndRedrawOnlyForNewData)
{
    auto list = std::make_shared<CommonSelectList>();
    std::vector<MenuRow*> made;
    list->setItemRendererFactory([&] {
        auto row = std::make_shared<MenuRow>(texture);
        made.push_back(row.get());
        return row;
    });
    list->setY(200);
    // One fresh and one old entry, so the same list shows a row with the flag and a row without
    // it.
    list->resetData({std::make_shared<Entry>("new one", true), std::make_shared<Entry>("old one", false)});
    stage->addChild(list);
    list->validate();
    // The test sets no size, so 640 by 772 is what the list gives itself.
    EXPECT_EQ(list->width(), 640);
    EXPECT_EQ(list->height(), 772);

    auto* first = dynamic_cast<MenuRow*>(list->rendererForIndex(0));
    auto* second = dynamic_cast<MenuRow*>(list->rendererForIndex(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->y(), 40);
    // 40 above the first row, its height of 111 and a gap of 40 put the second row at 191.
    EXPECT_EQ(second->y(), 40 + 111 + 40);
    ASSERT_NE(first->newFlagImage(), nullptr);
    // The flag reaches 40 above its row, which is just the space kept above the first row.
    EXPECT_EQ(first->newFlagImage()->y(), -40);
    EXPECT_EQ(second->newFlagImage(), nullptr);
    EXPECT_EQ(first->backgroundImage()->x(), 60);
    EXPECT_EQ(first->titleField()->text(), "new one");
    // The title stays above the pictures.
    EXPECT_EQ(first->childAt(first->numChildren() - 1).get(), first->titleField().get());

    const int draws = first->draws;
    // Setting the very data the row already has must not mark it for drawing, so validate() leaves
    // the count alone.
    first->setData(first->data());
    first->validate();
    EXPECT_EQ(first->draws, draws);
}

// A container that also answers as list host. It offers a background but no other picture, so the
// background is what can differ between the two cases below.
class Host : public DisplayObjectContainer, public IItemInfoListHost {
public:
    explicit Host(std::shared_ptr<Texture> texture) : texture_(std::move(texture)) {}
    std::shared_ptr<Texture> getItemBgTexture(int /*width*/, int /*height*/) override { return texture_; }
    std::shared_ptr<Texture> getButtonTexture() override { return nullptr; }
    std::shared_ptr<void> getCharIconManager() override { return nullptr; }
    std::shared_ptr<Texture> getTexture(const std::string& /*name*/) override { return nullptr; }

private:
    std::shared_ptr<Texture> texture_;
};

TEST_F(ListRowsTest, ItemRowsTakeTheirBackgroundFromTheHostOnly)
{
    for (const bool hosted : {false, true}) {
        SCOPED_TRACE(hosted);
        // Nothing here passes the host to the list or the row; being an ancestor in the display
        // tree is the link between them. The list is therefore added to the view before validate()
        // builds the row.
        std::shared_ptr<DisplayObjectContainer> view =
            hosted ? std::make_shared<Host>(texture) : std::make_shared<DisplayObjectContainer>();
        auto list = std::make_shared<List>();
        list->setSize(640, 772);
        list->setItemRendererFactory([] { return std::make_shared<ItemInfoListItemRenderer>(); });
        list->setDataProvider({std::make_shared<model::ItemInfo>(32, "item_32", "Tea", "Half of it", 3, 1)});
        view->addChild(list);
        stage->addChild(view);
        list->validate();
        auto* row = dynamic_cast<ItemInfoListItemRenderer*>(list->rendererForIndex(0));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->background() != nullptr, hosted);
        // The background is the one extra child: three without a host, four with one.
        EXPECT_EQ(row->numChildren(), hosted ? 4U : 3U);
        EXPECT_EQ(row->titleField()->text(), "Tea");
        EXPECT_EQ(row->countField()->text(), "3個");
        EXPECT_EQ(row->descriptionField()->text(), "Half of it");
        stage->removeChild(*view, true);
    }
}

} // namespace
} // namespace vesk::common
