#include "engine/display/DisplayObject.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Stage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace vesk::engine {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

void expectPoint(Point actual, Point expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST(DisplayObjectTest, TransformAppliesPivotScaleRotationThenPosition)
{
    Quad quad(10, 20);
    quad.setPivot(5, 10);
    quad.setScale(2);
    quad.setRotation(PI / 2);
    quad.setPosition(100, 50);
    // The pivot lands on the position; +x of the quad turns to +y on screen.
    expectPoint(quad.transformationMatrix().transform(Point{5, 10}), {100, 50});
    expectPoint(quad.transformationMatrix().transform(Point{6, 10}), {100, 52});
    const Rectangle b = quad.bounds();
    EXPECT_NEAR(b.width, 40, 1e-3f);
    EXPECT_NEAR(b.height, 20, 1e-3f);
}

TEST(DisplayObjectTest, SetMatrixKeepsItExactlyAndDecomposes)
{
    Quad quad(1, 1);
    // Turned by 90 degrees then scaled 2 along x of the parent: not a plain scale-rotate.
    const Matrix m{0, 1, -2, 0, 3, 4};
    quad.setTransformationMatrix(m);
    EXPECT_EQ(quad.transformationMatrix(), m);
    EXPECT_FLOAT_EQ(quad.x(), 3);
    EXPECT_FLOAT_EQ(quad.y(), 4);
    quad.setX(5);
    expectPoint(quad.transformationMatrix().transform(Point{1, 0}), {5, 5});
    expectPoint(quad.transformationMatrix().transform(Point{0, 1}), {3, 4});
}

TEST(DisplayObjectTest, PropertiesReadAfterASetMatrixRebuildTheLastOne)
{
    const std::vector<Matrix> matrices{
        {0, 2, -2, 0, 3, 4},        // turned and scaled
        {-1, 0, 0, 1, 7, 0},        // mirrored
        {1, 0.5f, 0, 1, 0, -2},     // skewed
        {0.5f, 0, 0, 0.25f, 10, 20} // scaled apart
    };
    Quad quad(1, 1);
    quad.setPivot(3, 3);
    quad.setTransformationMatrix(Matrix::translation(50, 50));
    for (const Matrix& m : matrices) {
        quad.setTransformationMatrix(m);
        Quad copy(1, 1);
        copy.setPosition(quad.x(), quad.y());
        copy.setPivot(quad.pivotX(), quad.pivotY());
        copy.setScaleX(quad.scaleX());
        copy.setScaleY(quad.scaleY());
        copy.setSkewX(quad.skewX());
        copy.setSkewY(quad.skewY());
        copy.setRotation(quad.rotation());
        const Matrix& rebuilt = copy.transformationMatrix();
        for (const auto& [got, want] : {std::pair{rebuilt.a, m.a},
                                        {rebuilt.b, m.b},
                                        {rebuilt.c, m.c},
                                        {rebuilt.d, m.d},
                                        {rebuilt.tx, m.tx},
                                        {rebuilt.ty, m.ty}}) {
            EXPECT_NEAR(got, want, 1e-5f);
        }
    }
    // A property set after a matrix keeps the rest of that matrix.
    quad.setTransformationMatrix({0, 2, -2, 0, 3, 4});
    quad.setPivot(1, 0);
    expectPoint(quad.transformationMatrix().transform(Point{1, 0}), {3, 4});
    expectPoint(quad.transformationMatrix().transform(Point{1, 1}), {1, 4});
}

TEST(DisplayObjectTest, AMovedObjectHasTheMatrixOfOneSetUpThereAtOnce)
{
    const auto placed = [](float x, float y) {
        Quad quad(4, 4);
        quad.setPivot(1, 2);
        quad.setScale(1.5f);
        quad.setRotation(0.3f);
        quad.setPosition(x, y);
        return quad.transformationMatrix();
    };
    Quad moved(4, 4);
    moved.setPivot(1, 2);
    moved.setScale(1.5f);
    moved.setRotation(0.3f);
    EXPECT_EQ(moved.transformationMatrix(), placed(0, 0));
    moved.setX(7);
    EXPECT_EQ(moved.transformationMatrix(), placed(7, 0));
    moved.setPosition(-3, 9);
    moved.setY(2);
    EXPECT_EQ(moved.transformationMatrix(), placed(-3, 2));
    moved.setRotation(0.1f);
    moved.setX(1);
    moved.setRotation(0.3f);
    EXPECT_EQ(moved.transformationMatrix(), placed(1, 2));
}

TEST(DisplayObjectTest, SkewShearsAxes)
{
    Quad quad(1, 1);
    quad.setSkewX(PI / 4);
    expectPoint(quad.transformationMatrix().transform(Point{0, 1}), {-0.7071f, 0.7071f});
    expectPoint(quad.transformationMatrix().transform(Point{1, 0}), {1, 0});
}

TEST(DisplayObjectTest, GlobalAndLocalThroughNestedContainers)
{
    auto root = std::make_shared<DisplayObjectContainer>();
    auto middle = std::make_shared<DisplayObjectContainer>();
    auto leaf = std::make_shared<Quad>(10, 10);
    root->addChild(middle);
    middle->addChild(leaf);
    middle->setPosition(100, 0);
    middle->setScale(2);
    leaf->setPosition(5, 5);
    expectPoint(leaf->localToGlobal({1, 1}), {112, 12});
    expectPoint(leaf->globalToLocal({112, 12}), {1, 1});
    const Rectangle b = leaf->boundsIn(root.get());
    EXPECT_FLOAT_EQ(b.x, 110);
    EXPECT_FLOAT_EQ(b.width, 20);
    EXPECT_EQ(middle->localBounds(), (Rectangle{5, 5, 10, 10}));
}

TEST(DisplayObjectTest, ContainerMovesChildrenAndRefusesCycles)
{
    auto a = std::make_shared<DisplayObjectContainer>();
    auto b = std::make_shared<DisplayObjectContainer>();
    auto child = std::make_shared<Quad>(1, 1);
    a->addChild(child);
    b->addChild(child);
    EXPECT_EQ(a->numChildren(), 0u);
    EXPECT_EQ(child->parent(), b);
    a->addChild(b);
    EXPECT_THROW(b->addChild(a), Error);
    EXPECT_THROW(b->addChild(b), Error);
    b->removeChild(*child);
    EXPECT_EQ(child->parent(), nullptr);
}

TEST(DisplayObjectTest, ParentDestroyedBeforeChildLeavesNoDanglingLink)
{
    auto child = std::make_shared<Quad>(1, 1);
    {
        auto parent = std::make_shared<DisplayObjectContainer>();
        parent->addChild(child);
    }
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->parentRaw(), nullptr);
}

// A child whose disposal takes a sibling off their parent and disposes it, as a dialog closes the
// pop-up it opened.
class ClosesSibling : public Quad {
public:
    ClosesSibling() : Quad(1, 1) {}
    void opened(std::weak_ptr<DisplayObject> sibling) { sibling_ = std::move(sibling); }
    void dispose() override
    {
        if (const auto sibling = sibling_.lock(); sibling && parentRaw() != nullptr) {
            parentRaw()->removeChild(*sibling, true);
        }
        Quad::dispose();
    }

private:
    std::weak_ptr<DisplayObject> sibling_;
};

TEST(DisplayObjectTest, DisposingAContainerDisposesTheChildrenThatAChildsDisposalLeaves)
{
    auto parent = std::make_shared<DisplayObjectContainer>();
    auto dialog = std::make_shared<ClosesSibling>();
    parent->addChild(dialog);
    std::weak_ptr<DisplayObject> popUp;
    {
        auto made = std::make_shared<Quad>(1, 1);
        popUp = made;
        dialog->opened(made);
        parent->addChild(made);
    }
    auto last = std::make_shared<Quad>(1, 1);
    parent->addChild(last);

    parent->dispose();
    EXPECT_TRUE(popUp.expired());
    EXPECT_TRUE(dialog->disposed());
    EXPECT_TRUE(last->disposed());
}

TEST(DisplayObjectTest, SortChildrenIsStableWhetherFewOrManyAreOutOfOrder)
{
    // Names sort by their letter; the digits tell equal keys apart.
    const auto named = [](const std::string& letters) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < letters.size(); ++i) {
            names.push_back(letters.substr(i, 1) + std::to_string(i));
        }
        return names;
    };
    std::string sortedThenOne(60, 'b');
    sortedThenOne += 'a';
    std::string reversed;
    for (int i = 0; i < 80; ++i) {
        reversed += static_cast<char>('z' - i % 26);
    }
    const std::vector<std::string> cases = {"babacb", sortedThenOne, reversed, "aaaa", ""};
    for (const std::string& letters : cases) {
        SCOPED_TRACE(letters);
        auto container = std::make_shared<DisplayObjectContainer>();
        std::vector<std::string> expected = named(letters);
        for (const auto& name : expected) {
            auto q = std::make_shared<Quad>(1, 1);
            q->setName(name);
            container->addChild(q);
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const std::string& l, const std::string& r) { return l[0] < r[0]; });
        container->sortChildren(
            [](const DisplayObject& l, const DisplayObject& r) { return l.name()[0] < r.name()[0]; });
        std::vector<std::string> order;
        for (const auto& c : container->children()) {
            order.push_back(c->name());
        }
        EXPECT_EQ(order, expected);
    }
}

TEST(DisplayObjectTest, AddedToStageReachesDescendants)
{
    auto stage = std::make_shared<Stage>();
    auto box = std::make_shared<DisplayObjectContainer>();
    auto leaf = std::make_shared<Quad>(1, 1);
    box->addChild(leaf);
    int added = 0;
    int removed = 0;
    const auto h1 = leaf->addEventListener(DisplayObject::ADDED_TO_STAGE, [&](Event&) { ++added; });
    const auto h2 = leaf->addEventListener(DisplayObject::REMOVED_FROM_STAGE, [&](Event&) { ++removed; });
    stage->addChild(box);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(leaf->stage(), stage.get());
    box->removeFromParent();
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(leaf->stage(), nullptr);
}

// A round object that answers hit tests with its own geometry.
class Disc : public Quad {
public:
    explicit Disc(float r) : Quad(2 * r, 2 * r), r_(r) { setPivot(r, r); }

protected:
    [[nodiscard]] bool hitsContent(Point p) const override
    {
        return (p.x - r_) * (p.x - r_) + (p.y - r_) * (p.y - r_) < r_ * r_;
    }

private:
    float r_;
};

TEST(DisplayObjectTest, HitTestFindsTopMostAndSkipsHiddenAndUntouchable)
{
    auto root = std::make_shared<DisplayObjectContainer>();
    auto bottom = std::make_shared<Quad>(100, 100);
    auto hidden = std::make_shared<Quad>(100, 100);
    auto untouchable = std::make_shared<Quad>(100, 100);
    root->addChild(bottom);
    root->addChild(hidden);
    root->addChild(untouchable);
    hidden->setVisible(false);
    untouchable->setTouchable(false);
    EXPECT_EQ(root->hitTest({50, 50}, true), bottom.get());
    EXPECT_EQ(root->hitTest({50, 50}, false), untouchable.get());
    EXPECT_EQ(root->hitTest({150, 50}, true), nullptr);
}

TEST(DisplayObjectTest, TouchGroupClipRectAndOwnGeometry)
{
    auto root = std::make_shared<DisplayObjectContainer>();
    auto group = std::make_shared<DisplayObjectContainer>();
    auto inner = std::make_shared<Quad>(50, 50);
    group->addChild(inner);
    root->addChild(group);
    EXPECT_EQ(root->hitTest({10, 10}, true), inner.get());
    group->setTouchGroup(true);
    EXPECT_EQ(root->hitTest({10, 10}, true), group.get());
    group->setClipRect(Rectangle{0, 0, 20, 20});
    EXPECT_EQ(root->hitTest({30, 30}, true), nullptr);

    auto disc = std::make_shared<Disc>(48);
    disc->setPosition(200, 200);
    root->addChild(disc);
    EXPECT_EQ(root->hitTest({200 + 47, 200}, true), disc.get());
    EXPECT_EQ(root->hitTest({200 + 40, 200 + 40}, true), nullptr); // inside the box, outside the circle
}

} // namespace
} // namespace vesk::engine
