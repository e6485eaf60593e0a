/*
 * Runs a screen navigator on a real stage and checks when it announces, builds, shows and disposes
 * its screens. The fixture registers three screens whose routes tie an event name to a target. The
 * event listener and the screen factories write to one shared log, so its order shows that the
 * announcement comes before the build. Fades take time, so the tests advance the stage before they
 * look at a settled result.
 */
#include "vesk/VeskScreenNavigator.hpp"

#include "vesk/VeskEventType.hpp"

#include "engine/display/Stage.hpp"
#include "engine/ui/Component.hpp"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using Lines = std::vector<std::string>;

class VeskScreenNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stage->addChild(navigator);
        changing = navigator->addEventListener(VeskEventType::SCREEN_CHANGING, [this](engine::Event& e) {
            log.push_back("changing " + *e.dataAs<std::string>());
        });
        add("a", {{"next", {"b"}}, {"jump", {"c", true}}});
        add("b", {{"back", {"a"}}});
        add("c", {{"back", {"a", true}}});
    }
    void TearDown() override { stage->dispose(); }

    void add(const std::string& id, VeskScreenNavigator::Routes routes)
    {
        navigator->addScreen(
            id,
            [this, id] {
                // Records the active id at the moment of building, which tells whether the screen
                // being left still counts as active.
                log.push_back("built " + id + " while " + navigator->activeScreenId());
                return std::make_shared<engine::Component>();
            },
            std::move(routes));
    }
    void frames(int n)
    {
        // Five frames come to 0.5 s, enough for a fade to have ended.
        for (int i = 0; i < n; ++i) {
            stage->advanceTime(0.1);
        }
    }

    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    std::shared_ptr<VeskScreenNavigator> navigator = std::make_shared<VeskScreenNavigator>();
    engine::ListenerHandle changing;
    Lines log;
};

TEST_F(VeskScreenNavigatorTest, ChangingComesBeforeEachShowAndARouteFadesOrSwitchesAtOnce)
{
    navigator->showScreen("a");
    frames(5);
    EXPECT_EQ(navigator->activeScreenId(), "a");
    navigator->activeScreen()->dispatchEventWith("next");
    EXPECT_TRUE(navigator->isTransitionActive()) << "a fade";
    frames(5);
    EXPECT_FALSE(navigator->isTransitionActive());
    navigator->activeScreen()->dispatchEventWith("back");
    frames(5);
    const auto before = navigator->activeScreen();
    before->dispatchEventWith("jump");
    EXPECT_FALSE(navigator->isTransitionActive()) << "at once";
    EXPECT_EQ(navigator->activeScreenId(), "c");
    EXPECT_EQ(navigator->numChildren(), 1u);
    EXPECT_TRUE(before->disposed());
    // Each built line ends in a bare space: the active id is already empty while the factory runs,
    // even on the way from a to b.
    EXPECT_EQ(log, (Lines{"changing a", "built a while ", "changing b", "built b while ", "changing a",
                          "built a while ", "changing c", "built c while "}));
}

TEST_F(VeskScreenNavigatorTest, TheActiveScreenIsNotShownAgainButChangingIsStillDispatched)
{
    navigator->showScreen("a");
    frames(5);
    const auto screen = navigator->activeScreen();
    navigator->showScreen("a");
    EXPECT_EQ(navigator->activeScreen(), screen);
    EXPECT_EQ(log, (Lines{"changing a", "built a while ", "changing a"}));

    // Cleared first, the same id is made anew.
    navigator->clearScreen();
    EXPECT_TRUE(screen->disposed());
    navigator->showScreen("a");
    frames(5);
    // The test still holds the old screen, so the new one cannot have got the same address by
    // chance.
    EXPECT_NE(navigator->activeScreen(), screen);
}

TEST_F(VeskScreenNavigatorTest, EventsOfALeftScreenAreNotRouted)
{
    navigator->showScreen("a");
    frames(5);
    const auto a = navigator->activeScreen();
    navigator->showScreen("b");
    frames(5);
    // On the active screen this event switches to c at once, so a route still attached would show
    // without another frame.
    a->dispatchEventWith("jump");
    EXPECT_EQ(navigator->activeScreenId(), "b");
}

} // namespace
} // namespace vesk
