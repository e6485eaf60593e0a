/*
 * Builds small display trees, steps the stage by hand and compares the order in which objects hear
 * the enter-frame event with a literal string. One helper holds the stage, the listener handles
 * and the log, so a test makes objects, puts them in the tree, registers listeners and reads back
 * one string per frame. The tree is changed between frames in some tests and from inside a
 * listener in others, which separates what the current frame still delivers from what the next one
 * does. The last tests start a frame within a frame and defer calls to a frame's end.
 */
#include "engine/display/Stage.hpp"

#include "engine/display/Quad.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vesk::engine {
namespace {

// A stage whose objects write their name to a log on every frame they hear, and may run an
// action once on their next frame.
class FrameLog {
public:
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::string log;

    template <typename T = DisplayObjectContainer, typename... Args>
    std::shared_ptr<T> make(const std::string& name, Args&&... args)
    {
        auto object = std::make_shared<T>(std::forward<Args>(args)...);
        object->setName(name);
        return object;
    }
    // The closure and the maps hold the object by raw pointer, so registering a listener here does
    // not keep the object alive. Erasing the stored handle is what ends the listening; calling
    // this again for the same object replaces its handle.
    void listen(DisplayObject& object)
    {
        DisplayObject* raw = &object;
        handles_[raw] = object.addEventListener(DisplayObject::ENTER_FRAME, [this, raw](Event& event) {
            // The event carries the elapsed time given to advanceTime. 0.5 is exact in binary, and
            // a nested frame must pass the same 0.5 to satisfy this check.
            EXPECT_DOUBLE_EQ(*event.dataAs<double>(), 0.5);
            log += raw->name() + ";";
            // Looking up an object without an action inserts an empty function, which tests false.
            // A real action is moved out and its entry erased before it runs, because it may start
            // another frame that enters this same listener; the second entry then finds nothing to
            // run.
            if (auto action = std::move(actions_[raw])) {
                actions_.erase(raw);
                action();
            }
        });
    }
    void stopListening(DisplayObject& object) { handles_.erase(&object); }
    void onNextFrame(DisplayObject& object, std::function<void()> action)
    {
        actions_[&object] = std::move(action);
    }
    // The log is cleared before the frame and not after it, so it can still be read or added to
    // once this returns. An action that starts a nested frame must call advanceTime on the stage
    // directly, or it would wipe what the outer frame has logged.
    std::string frame()
    {
        log.clear();
        stage->advanceTime(0.5);
        return log;
    }

private:
    // Members are destroyed in reverse order, so the handles are released while the log and the
    // stage still exist.
    std::map<DisplayObject*, ListenerHandle> handles_;
    std::map<DisplayObject*, std::function<void()>> actions_;
};

TEST(StageTest, FrameListenersHearInTreeOrderAndFollowChangesOfTheTree)
{
    FrameLog f;
    f.stage->setName("stage");
    const auto a = f.make("a");
    const auto a1 = f.make<Quad>("a1", 1.0f, 1.0f);
    const auto a2 = f.make<Quad>("a2", 1.0f, 1.0f);
    const auto b = f.make("b");
    const auto silent = f.make("silent");
    const auto b1 = f.make<Quad>("b1", 1.0f, 1.0f);
    a->addChild(a1);
    a->addChild(a2);
    silent->addChild(b1);
    b->addChild(silent);
    f.stage->addChild(a);
    f.stage->addChild(b);
    for (const auto& object :
         {std::static_pointer_cast<DisplayObject>(f.stage), std::static_pointer_cast<DisplayObject>(a),
          std::static_pointer_cast<DisplayObject>(a1), std::static_pointer_cast<DisplayObject>(a2),
          std::static_pointer_cast<DisplayObject>(b), std::static_pointer_cast<DisplayObject>(b1)}) {
        f.listen(*object);
    }
    // Parents hear before their children, and siblings in child order. The container without a
    // listener adds nothing itself, yet the child under it is still reached.
    EXPECT_EQ(f.frame(), "stage;a;a1;a2;b;b1;");
    EXPECT_EQ(f.frame(), "stage;a;a1;a2;b;b1;");

    // Moving a container carries its whole subtree along: b1 now comes before a, although only b
    // changed its index.
    f.stage->setChildIndex(*b, 0);
    EXPECT_EQ(f.frame(), "stage;b;b1;a;a1;a2;");
    a->swapChildrenAt(0, 1);
    EXPECT_EQ(f.frame(), "stage;b;b1;a;a2;a1;");
    a->sortChildren([](const DisplayObject& l, const DisplayObject& r) { return l.name() < r.name(); });
    EXPECT_EQ(f.frame(), "stage;b;b1;a;a1;a2;");

    // A listener gained or lost on the stage, and objects that leave or join it.
    f.listen(*silent);
    f.stopListening(*a1);
    EXPECT_EQ(f.frame(), "stage;b;silent;b1;a;a2;");
    // Taking b off silences silent and b1 too. Their handles stay registered, so adding b back
    // further down makes all three heard again without another call to listen.
    b->removeFromParent();
    EXPECT_EQ(f.frame(), "stage;a;a2;");
    const auto later = f.make("later");
    f.listen(*later);
    // This object got its listener before it had a parent, so joining the stage alone must be
    // enough for it to be heard.
    a->addChildAt(later, 0);
    f.stage->addChild(b);
    EXPECT_EQ(f.frame(), "stage;a;later;a2;b;silent;b1;");
}

// What a listener does to the tree during a frame, and what the rest of that frame and the next
// one hear.
TEST(StageTest, ChangesMadeDuringAFrameApplyFromTheNextFrame)
{
    // The change runs inside first's listener. thisFrame is the complete log of the frame it
    // happens in, and nextFrame that of the frame after it.
    struct Case {
        std::string name;
        std::function<void(FrameLog&, DisplayObjectContainer& first, DisplayObjectContainer& second)> change;
        std::string thisFrame;
        std::string nextFrame;
    };
    const std::vector<Case> cases = {
        {"a new listening child waits",
         [](FrameLog& f, DisplayObjectContainer& first, DisplayObjectContainer&) {
             // The local pointer ends with this function, leaving the tree to keep the new child.
             const auto added = f.make("added");
             f.listen(*added);
             first.addChild(added);
         },
         "first;second;", "first;added;second;"},
        {"a listener added to a later object waits",
         [](FrameLog& f, DisplayObjectContainer&, DisplayObjectContainer& second) {
             f.listen(*second.childAt(0));
         },
         "first;second;", "first;second;leaf;"},
        {"a later object taken off is passed over",
         [](FrameLog&, DisplayObjectContainer&, DisplayObjectContainer& second) {
             second.removeFromParent();
         },
         "first;", "first;"},
        {"a later object taken off and destroyed is passed over",
         [](FrameLog&, DisplayObjectContainer&, DisplayObjectContainer& second) {
             second.removeFromParent(true);
         },
         "first;", "first;"},
        {"a later object moved elsewhere on the stage keeps its place",
         [](FrameLog&, DisplayObjectContainer& first, DisplayObjectContainer& second) {
             // Second becomes a child of first, so it is still on the stage when its turn comes
             // and is heard once. The next frame reaches it through first, which gives the same
             // string.
             first.addChildAt(second.shared_from_this(), 0);
         },
         "first;second;", "first;second;"},
        {"an earlier object moved after the later one is not heard twice",
         [](FrameLog& f, DisplayObjectContainer& first, DisplayObjectContainer&) {
             // Adding a child the stage already has moves it to the end. First has been heard by
             // then, so it is not heard again behind second; the new order shows in the next
             // frame.
             f.stage->addChild(first.shared_from_this());
         },
         "first;second;", "second;first;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLog f;
        auto first = f.make("first");
        auto second = f.make("second");
        second->addChild(f.make<Quad>("leaf", 1.0f, 1.0f));
        f.stage->addChild(first);
        f.stage->addChild(second);
        f.listen(*first);
        f.listen(*second);
        EXPECT_EQ(f.frame(), "first;second;");
        DisplayObjectContainer& firstRef = *first;
        DisplayObjectContainer& secondRef = *second;
        // The action captures plain references taken beforehand, because both shared pointers are
        // null by the time it runs. Dropping them means the test itself no longer keeps an object
        // alive once a change takes it off the stage.
        f.onNextFrame(*first, [&f, &c, &firstRef, &secondRef] { c.change(f, firstRef, secondRef); });
        first.reset();
        second.reset();
        EXPECT_EQ(f.frame(), c.thisFrame);
        EXPECT_EQ(f.frame(), c.nextFrame);
    }
}

TEST(StageTest, AFrameStartedByAFrameListenerReachesTheWholeStage)
{
    FrameLog f;
    const auto outer = f.make("outer");
    const auto inner = f.make("inner");
    f.stage->addChild(outer);
    f.stage->addChild(inner);
    f.listen(*outer);
    f.listen(*inner);
    // The nested frame runs to its end inside outer's listener, then the outer frame goes on with
    // inner: outer, then outer and inner from the nested frame, then inner.
    f.onNextFrame(*outer, [&f] { f.stage->advanceTime(0.5); });
    EXPECT_EQ(f.frame(), "outer;outer;inner;inner;");
    EXPECT_EQ(f.frame(), "outer;inner;");
}

TEST(StageTest, ACallAfterTheFrameWaitsForItsLastListener)
{
    FrameLog f;
    const auto first = f.make("first");
    const auto second = f.make("second");
    f.stage->addChild(first);
    f.stage->addChild(second);
    f.listen(*first);
    f.listen(*second);
    f.onNextFrame(*first, [&f] {
        // The second call is made while the first deferred one is running, so the frame has no
        // listeners left to wait for. It must still run in this same frame, after the first, and
        // neither may come back in the next.
        f.stage->callAfterFrame([&f] {
            f.log += "after;";
            f.stage->callAfterFrame([&f] { f.log += "then;"; });
        });
    });
    EXPECT_EQ(f.frame(), "first;second;after;then;");
    EXPECT_EQ(f.frame(), "first;second;");
    f.stage->callAfterFrame([&f] { f.log += "now;"; });
    EXPECT_EQ(f.log, "first;second;now;") << "outside a frame the call runs at once";
}

} // namespace
} // namespace vesk::engine
