/*
 * Checks that a listener lasts as long as its handle, that a bubbling event climbs bubbleParent()
 * until a listener stops it, and that a running dispatch survives a listener that destroys its
 * dispatcher. Node supplies the parent chain; the other tests use a plain EventDispatcher.
 * Listeners report through captured locals, which are declared before the handles so that they
 * outlive them.
 */
#include "engine/display/EventDispatcher.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace vesk::engine {
namespace {

class Node : public EventDispatcher {
public:
    Node* parent = nullptr;

protected:
    [[nodiscard]] EventDispatcher* bubbleParent() const override { return parent; }
};

TEST(EventDispatcherTest, HandleUnregistersWhenDestroyed)
{
    EventDispatcher dispatcher;
    int calls = 0;
    {
        const auto handle = dispatcher.addEventListener("closed", [&](Event&) { ++calls; });
        dispatcher.dispatchEventWith("closed");
        EXPECT_TRUE(dispatcher.hasEventListener("closed"));
    }
    dispatcher.dispatchEventWith("closed");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(dispatcher.hasEventListener("closed"));
}

TEST(EventDispatcherTest, BubblesToParentsUntilStopped)
{
    Node root;
    Node middle;
    Node leaf;
    middle.parent = &root;
    leaf.parent = &middle;
    std::string order;
    const auto a = leaf.addEventListener("tap", [&](Event& e) {
        order += "leaf;";
        EXPECT_EQ(e.target(), &leaf);
    });
    const auto b = middle.addEventListener("tap", [&](Event& e) {
        order += "middle;";
        EXPECT_EQ(e.currentTarget(), &middle);
        // Root listens too and the event does bubble, so this call is what keeps "root;" out of
        // the order.
        e.stopPropagation();
    });
    const auto c = root.addEventListener("tap", [&](Event&) { order += "root;"; });
    leaf.dispatchEventWith("tap", true);
    EXPECT_EQ(order, "leaf;middle;");
    order.clear();
    leaf.dispatchEventWith("tap", false);
    EXPECT_EQ(order, "leaf;");
}

TEST(EventDispatcherTest, ListenerMayDestroyItsDispatcherOrOtherListeners)
{
    auto owner = std::make_unique<Node>();
    Node parent;
    owner->parent = &parent;
    int later = 0;
    ListenerHandle second;
    const auto first = owner->addEventListener("close", [&](Event&) {
        second.reset();
        // Destroys the dispatcher in the middle of its own dispatch. The later listener and the
        // parent's must then be skipped, and the handle in first outlives what it was registered
        // with.
        owner.reset();
    });
    second = owner->addEventListener("close", [&](Event&) { ++later; });
    const auto up = parent.addEventListener("close", [&](Event&) { ++later; });
    owner->dispatchEventWith("close", true);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(first.active());
}

TEST(EventDispatcherTest, DataTravelsWithTheEvent)
{
    EventDispatcher dispatcher;
    int seen = 0;
    const auto handle = dispatcher.addEventListener("change", [&](Event& e) {
        // A failed ASSERT leaves only this lambda; seen then stays 0 and the check after the
        // dispatch fails as well.
        ASSERT_NE(e.dataAs<int>(), nullptr);
        seen = *e.dataAs<int>();
        EXPECT_EQ(e.dataAs<std::string>(), nullptr);
    });
    dispatcher.dispatchEventWith("change", false, 42);
    EXPECT_EQ(seen, 42);
}

} // namespace
} // namespace vesk::engine
