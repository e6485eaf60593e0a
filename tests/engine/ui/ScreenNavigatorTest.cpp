/*
 * Drives a navigator that swaps full screens by id or in answer to events the screens dispatch.
 * Each factory logs when it makes a screen and each screen logs its disposal, so one list of
 * strings shows the order in which screens come and go. A change starts at once but ends some
 * frames later, so the cases look at the state during a transition, advance the stage until it is
 * over and then look again.
 */
#include "engine/ui/ScreenNavigator.hpp"

#include "UiTestSupport.hpp"

#include "engine/app/Error.hpp"

#include <gtest/gtest.h>

namespace vesk::engine {
namespace {

using namespace testing;

class Screen : public Component {
public:
    explicit Screen(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void dispose() override
    {
        log_.push_back("dispose " + name_);
        Component::dispose();
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

struct NavigatorFixture : ::testing::Test {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(640, 1136);
    std::shared_ptr<ScreenNavigator> navigator = std::make_shared<ScreenNavigator>();
    std::vector<std::string> log;
    // Holds the latest screen made for each id, which keeps it alive after the navigator lets go,
    // so that alpha, position and disposed() can still be read.
    std::map<std::string, std::shared_ptr<DisplayObject>> made;

    void SetUp() override
    {
        for (const std::string id : {"home", "shop", "gacha"}) {
            ScreenNavigator::ScreenItem item;
            // id is captured by copy because the factory runs long after this loop variable is
            // gone.
            item.factory = [this, id] {
                auto screen = std::make_shared<Screen>(log, id);
                made[id] = screen;
                log.push_back("make " + id);
                return screen;
            };
            // Maps an event type to the id of the screen to show next: "closed" leads from home to
            // shop and from the others back to home.
            item.events = {{"closed", id == "home" ? "shop" : "home"}, {"toGacha", "gacha"}};
            navigator->addScreen(id, item);
        }
        navigator->setTransition(ScreenNavigator::fade(0.5));
        stage->addChild(navigator);
    }
};

TEST_F(NavigatorFixture, FadesToTheNextScreenAndDisposesTheOldOne)
{
    navigator->showScreen("home");
    // If 15 frames are half of the fade, as used below, the whole takes 30, so 40 leave it
    // finished.
    advanceFrames(*stage, 40);
    ASSERT_EQ(navigator->activeScreenId(), "home");
    EXPECT_FLOAT_EQ(made["home"]->alpha(), 1);
    made["home"]->dispatchEventWith("closed");
    EXPECT_TRUE(navigator->isTransitionActive());
    // The id changes when the transition starts, not when it ends.
    EXPECT_EQ(navigator->activeScreenId(), "shop");
    advanceFrames(*stage, 15); // halfway
    EXPECT_GT(made["shop"]->alpha(), 0.1);
    EXPECT_LT(made["shop"]->alpha(), 1);
    EXPECT_LT(made["home"]->alpha(), 0.9);
    // Both screens stay children while the fade runs; the old one leaves only at its end.
    EXPECT_EQ(navigator->numChildren(), 2U);
    ASSERT_TRUE(advanceUntil(*stage, [&] { return !navigator->isTransitionActive(); }));
    EXPECT_EQ(navigator->numChildren(), 1U);
    EXPECT_TRUE(made["home"]->disposed());
    EXPECT_EQ(log, (std::vector<std::string>{"make home", "make shop", "dispose home"}));
}

TEST_F(NavigatorFixture, AChangeAskedForDuringAFadeWaitsItsTurn)
{
    navigator->showScreen("home");
    advanceFrames(*stage, 40);
    made["home"]->dispatchEventWith("toGacha");
    advanceFrames(*stage, 5);
    navigator->showScreen("shop");
    // The request made during the fade is kept for later, so the active id is still that of the
    // running change.
    EXPECT_EQ(navigator->activeScreenId(), "gacha");
    ASSERT_TRUE(advanceUntil(*stage, [&] { return navigator->activeScreenId() == "shop"; }));
    ASSERT_TRUE(advanceUntil(*stage, [&] { return !navigator->isTransitionActive(); }));
    // "dispose home" comes before "make shop": the waiting screen is not even built until the
    // first fade is over.
    EXPECT_EQ(log, (std::vector<std::string>{"make home", "make gacha", "dispose home", "make shop",
                                             "dispose gacha"}));
    EXPECT_EQ(navigator->numChildren(), 1U);
}

TEST_F(NavigatorFixture, AScreenThatRemovesItselfDuringTheFadeIsDisposedOnce)
{
    navigator->showScreen("home");
    advanceFrames(*stage, 40);
    made["home"]->dispatchEventWith("closed");
    // Home is disposed here while the fade still uses it, so the end of the fade must not dispose
    // it a second time.
    made["home"]->removeFromParent(true);
    ASSERT_TRUE(advanceUntil(*stage, [&] { return !navigator->isTransitionActive(); }));
    EXPECT_EQ(std::count(log.begin(), log.end(), "dispose home"), 1);
}

TEST_F(NavigatorFixture, SlidingStackMovesTheScreensAcross)
{
    navigator->setTransition(ScreenNavigator::slideStack(0.18));
    navigator->showScreen("home");
    // The new screen starts one stage width to the right, already in place before a frame has
    // passed.
    EXPECT_EQ(made["home"]->x(), 640);
    ASSERT_TRUE(advanceUntil(*stage, [&] { return !navigator->isTransitionActive(); }));
    EXPECT_EQ(made["home"]->x(), 0);
    // With nothing to follow, the screen slides back out to the right and is disposed when the
    // slide ends.
    navigator->clearScreen();
    advanceFrames(*stage, 5);
    EXPECT_GT(made["home"]->x(), 0);
    ASSERT_TRUE(advanceUntil(*stage, [&] { return !navigator->isTransitionActive(); }));
    EXPECT_EQ(navigator->activeScreen(), nullptr);
    EXPECT_TRUE(made["home"]->disposed());
}

TEST_F(NavigatorFixture, TheLeavingScreenHearsTheStartAndTheNewOneTheEndOnceWithOrWithoutATransition)
{
    std::vector<std::string> heard;
    std::vector<ListenerHandle> listeners;
    for (const std::string id : {"left", "right"}) {
        ScreenNavigator::ScreenItem item;
        item.factory = [&, id] {
            auto screen = std::make_shared<Screen>(log, id);
            for (const char* type :
                 {ScreenNavigator::TRANSITION_OUT_START, ScreenNavigator::TRANSITION_IN_COMPLETE}) {
                listeners.push_back(screen->addEventListener(
                    type, [&heard, id, type](Event&) { heard.push_back(id + " " + type); }));
            }
            return screen;
        };
        navigator->addScreen(id, item);
    }
    for (const bool fading : {true, false}) {
        SCOPED_TRACE(fading ? "fading" : "at once");
        // A null transition makes the change immediate, and the same events are expected from it.
        navigator->setTransition(fading ? ScreenNavigator::fade(0.5) : nullptr);
        navigator->showScreen("left");
        ASSERT_TRUE(advanceUntil(*stage, [&] { return !navigator->isTransitionActive(); }));
        // Drops what was heard while "left" came in, including the "right" screen leaving at the
        // start of the second round.
        heard.clear();
        navigator->showScreen("right");
        // Checked before a frame is advanced, so the start event has to be sent from within
        // showScreen().
        EXPECT_EQ(heard.front(), "left transitionOutStart");
        ASSERT_TRUE(advanceUntil(*stage, [&] { return !navigator->isTransitionActive(); }));
        // A few more frames give a repeated completion event the chance to show up.
        advanceFrames(*stage, 5);
        EXPECT_EQ(heard, (std::vector<std::string>{"left transitionOutStart", "right transitionInComplete"}));
    }
}

TEST_F(NavigatorFixture, AnUnknownIdIsAnError)
{
    EXPECT_THROW(navigator->showScreen("nowhere"), Error);
}

} // namespace
} // namespace vesk::engine
