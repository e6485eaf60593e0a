/*
 * Checks the UI controls by laying them out and sending them simulated touches. Most tests put a
 * control on a Stage, drive it with tap, drag, touchAt or advanceFrames, and then read its state
 * or count its events. Controls draw lazily, so validate is called wherever sizes or child objects
 * are needed before the next step. The pop-up tests go through a PopUpManager, which owns the
 * display of alerts and callouts. The theme is shared by all controls, so the test that installs
 * one also removes it.
 */
#include "UiTestSupport.hpp"

#include "engine/app/Error.hpp"
#include "engine/ui/Alert.hpp"
#include "engine/ui/Callout.hpp"
#include "engine/ui/Label.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/PageIndicator.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/ProgressBar.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/TextureCache.hpp"
#include "engine/ui/Theme.hpp"
#include "engine/ui/ToggleButton.hpp"
#include "engine/ui/TouchGestures.hpp"

#include <gtest/gtest.h>

namespace vesk::engine {
namespace {

using namespace testing;

std::shared_ptr<Quad> box(float w, float h)
{
    return std::make_shared<Quad>(w, h);
}

TEST(Component, InitializesOnceOnTheStageAndDrawsWhenInvalid)
{
    // Counts the two hooks a component overrides: initialize for one-time setup and draw for a
    // refresh after something became invalid.
    struct Probe : Component {
        int inits = 0;
        int draws = 0;
        void initialize() override { ++inits; }
        void draw() override { ++draws; }
    };
    auto stage = std::make_shared<Stage>(100, 100);
    auto probe = std::make_shared<Probe>();
    stage->addChild(probe);
    EXPECT_EQ(probe->inits, 1);
    probe->validate();
    // Nothing has changed since the first validate, so this one must not draw.
    probe->validate();
    EXPECT_EQ(probe->draws, 1);
    probe->invalidate(Component::INVALIDATION_DATA);
    probe->validate();
    EXPECT_EQ(probe->draws, 2);
    // Coming back to the stage must not repeat the setup, or children created in initialize would
    // be added twice.
    probe->removeFromParent();
    stage->addChild(probe);
    EXPECT_EQ(probe->inits, 1);
}

TEST(Component, ADrawThatThrowsRaisesAndTheNextInvalidationDrawsAgain)
{
    struct Probe : Component {
        int draws = 0;
        bool fail = true;
        void draw() override
        {
            // Counted before the throw, so that a failed attempt shows up in the number of draws.
            ++draws;
            if (fail) {
                throw Error("draw failed");
            }
        }
    };
    auto stage = std::make_shared<Stage>(100, 100);
    auto probe = std::make_shared<Probe>();
    stage->addChild(probe);
    EXPECT_THROW(probe->validate(), Error);
    EXPECT_EQ(probe->draws, 1);
    // Does not throw although fail is still set, because no draw is attempted until something is
    // invalidated again.
    probe->validate();
    EXPECT_EQ(probe->draws, 1) << "the failed draw took what was invalid";
    probe->fail = false;
    probe->invalidate(Component::INVALIDATION_DATA);
    probe->validate();
    EXPECT_EQ(probe->draws, 2);
    EXPECT_FALSE(probe->isInvalid());
}

TEST(Theme, StylesByKindAndName)
{
    auto theme = std::make_shared<Theme>();
    // The empty name is the default style for the type, used by labels without a style name.
    theme->setStyle<Label>("", [](Label& l) { l.setText("default"); });
    theme->setStyle<Label>("Title", [](Label& l) { l.setText("title"); });
    // The theme has to be in place before the labels join the stage, which is when they take their
    // style.
    Theme::install(theme);
    auto stage = std::make_shared<Stage>(100, 100);
    auto plain = std::make_shared<Label>();
    auto titled = std::make_shared<Label>();
    titled->setStyleName("Title");
    auto unstyled = std::make_shared<Label>("mine");
    unstyled->setUseThemeStyle(false);
    stage->addChild(plain);
    stage->addChild(titled);
    stage->addChild(unstyled);
    // Removed again because later tests would otherwise be styled by it. The labels keep the text
    // they were given.
    Theme::install(nullptr);
    EXPECT_EQ(plain->text(), "default");
    EXPECT_EQ(titled->text(), "title");
    EXPECT_EQ(unstyled->text(), "mine");
}

TEST(ToggleButton, FlipsOnATapAndReportsTheChange)
{
    auto stage = std::make_shared<Stage>(300, 300);
    auto toggle = std::make_shared<ToggleButton>("on");
    toggle->setSize(100, 50);
    int changes = 0;
    int triggers = 0;
    auto c = toggle->addEventListener(ToggleButton::CHANGE, [&](Event&) { ++changes; });
    auto t = toggle->addEventListener(Button::TRIGGERED, [&](Event&) { ++triggers; });
    stage->addChild(toggle);
    tap(*stage, {50, 25});
    EXPECT_TRUE(toggle->isSelected());
    // The touch begins on the button but is released outside it, so neither TRIGGERED nor CHANGE
    // may fire a second time.
    stage->touchAt(1, TouchPhase::Began, {50, 25});
    stage->touchAt(1, TouchPhase::Moved, {250, 250});
    stage->touchAt(1, TouchPhase::Ended, {250, 250}); // left the button: no trigger
    EXPECT_EQ(triggers, 1);
    EXPECT_EQ(changes, 1);
}

TEST(Slider, DragsBetweenItsBoundsInSteps)
{
    auto stage = std::make_shared<Stage>(640, 300);
    auto slider = std::make_shared<Slider>();
    slider->setRange(0, 10);
    slider->setStep(1);
    slider->setPosition(100, 100);
    stage->addChild(slider);
    slider->validate();
    // The width is known only after validate, and the drag positions below are fractions of it.
    const float width = slider->actualWidth();
    std::vector<std::string> log;
    auto a = slider->addEventListener(Slider::BEGIN_INTERACTION, [&](Event&) { log.push_back("begin"); });
    auto b = slider->addEventListener(Slider::END_INTERACTION, [&](Event&) { log.push_back("end"); });
    const float y = 100 + slider->actualHeight() / 2;
    // Releasing at 62 percent of the width on a range of 0 to 10 snaps to the whole step 6. The
    // second drag ends far beyond the track and is held at 10.
    drag(*stage, {100 + width * 0.1F, y}, {100 + width * 0.62F, y}, 4);
    EXPECT_EQ(slider->value(), 6);
    drag(*stage, {100 + width * 0.6F, y}, {100 + width * 3, y}, 4);
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end", "begin", "end"}));
    slider->setValue(-4);
    EXPECT_EQ(slider->value(), 0);
}

TEST(ProgressBar, FillsInProportion)
{
    // The arguments are minimum, maximum and value, so the ratio is (15 - 10) / (20 - 10) = 0.5. A
    // value of 99 is cut to the maximum of 20.
    ProgressBar bar(10, 20, 15);
    bar.setSize(200, 20);
    bar.validate();
    EXPECT_FLOAT_EQ(bar.ratio(), 0.5F);
    bar.setValue(99);
    EXPECT_EQ(bar.value(), 20);
    EXPECT_FLOAT_EQ(bar.ratio(), 1);
}

TEST(LayoutGroup, PlacesChildrenInARowColumnOrTiles)
{
    LayoutGroup group;
    GroupLayout layout;
    layout.type = GroupLayout::Type::Vertical;
    layout.gap = 10;
    layout.firstGap = 30;
    layout.paddingTop = 5;
    layout.horizontalAlign = HAlign::Center;
    group.setLayout(layout);
    auto a = box(100, 20);
    auto b = box(50, 20);
    auto c = box(80, 20);
    group.addChild(a);
    group.addChild(b);
    group.addChild(c);
    group.layoutChildren();
    // The first child starts at the padding of 5 and ends at 25. The first gap of 30 puts the
    // second at 55, ending at 75, and the normal gap of 10 puts the third at 85, ending at 105.
    // The second is centred in the widest child's width: (100 - 50) / 2 = 25.
    EXPECT_EQ(a->y(), 5);
    EXPECT_EQ(b->y(), 55);
    EXPECT_EQ(c->y(), 85);
    EXPECT_EQ(b->x(), 25);
    EXPECT_EQ(group.actualHeight(), 105);
    layout.type = GroupLayout::Type::Tiled;
    layout.requestedColumnCount = 2;
    layout.gap = 4;
    layout.verticalGap = 6;
    layout.paddingTop = 0;
    group.setLayout(layout);
    group.layoutChildren();
    // Tiles share the largest child size, 100 x 20. The second row starts at 20 + 6 = 26, and the
    // second column at 100 + 4 = 104 with the narrower box centred in it. The first gap, still set
    // to 30, plays no part here.
    EXPECT_EQ(c->y(), 26);
    EXPECT_EQ(b->x(), 104 + 25);
}

TEST(Alert, ClosesThroughItsButtonsWithTheLabel)
{
    auto stage = std::make_shared<Stage>(640, 1136);
    PopUpManager manager(stage, 640, 1136);
    auto alert = Alert::show(manager, "確認", "よろしいですか？", {"はい", "いいえ"});
    std::string answer;
    auto listener =
        alert->addEventListener(Alert::CLOSE, [&](Event& e) { answer = *e.dataAs<std::string>(); });
    EXPECT_EQ(manager.popUpCount(), 1U);
    const auto& no = alert->buttons().buttons().at(1);
    // The area is taken before the tap, because closing disposes the alert together with its
    // buttons. With nullptr the bounds come out in the coordinates that tap expects.
    const Rectangle area = no->boundsIn(nullptr);
    tap(*stage, {area.x + area.width / 2, area.y + area.height / 2});
    EXPECT_EQ(answer, "いいえ");
    EXPECT_EQ(manager.popUpCount(), 0U);
    // The local shared pointer keeps the object alive, so its disposed state can still be read
    // after the manager has let it go.
    EXPECT_TRUE(alert->disposed());
}

TEST(Callout, PointsAtItsOriginAndClosesOnATouchOutside)
{
    auto stage = std::make_shared<Stage>(640, 1136);
    PopUpManager manager(stage, 640, 1136);
    auto origin = box(40, 40);
    // The origin spans 560 to 600 across and 1050 to 1090 down. That leaves 46 below it on the
    // 1136 high stage, too little for content 60 high.
    origin->setPosition(560, 1050);
    stage->addChild(origin);
    auto callout = Callout::show(manager, box(200, 60), *origin);
    EXPECT_TRUE(callout->isAbove()); // no room below
    const Rectangle b = callout->boundsIn(nullptr);
    EXPECT_LE(b.bottom(), 1050);
    // Centred on x = 580, content 200 wide would reach 680, so the callout has to shift left to
    // keep its edge gap. The arrow does not shift with it and still points at 580.
    EXPECT_LE(b.right(), 640 - Theme::look().calloutEdgeGap + 0.5F);
    const Rectangle arrow = callout->arrow().boundsIn(nullptr);
    EXPECT_NEAR(arrow.x + arrow.width / 2, 580, 1);
    int closes = 0;
    auto listener = callout->addEventListener(Callout::CLOSE, [&](Event&) { ++closes; });
    tap(*stage, {b.x + 20, b.y + 20}); // inside: stays
    EXPECT_EQ(closes, 0);
    tap(*stage, {10, 10});
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(manager.popUpCount(), 0U);
}

TEST(TextureCache, KeepsRetainedTexturesAndDropsTheOldestReleased)
{
    // The argument is the number of released textures to keep, not a limit on those in use.
    TextureCache cache(1);
    cache.addTexture("a", nullptr);
    cache.addTexture("b", nullptr);
    EXPECT_EQ(cache.retainCount("a"), 1);
    // Adding already counts as one retain, so "a" goes to 2 here, back to 1 on the first release
    // and to 0 on the second. Releasing "b" then leaves two unretained textures, one more than
    // allowed, and "a" was released earlier.
    cache.retainTexture("a");
    cache.releaseTexture("a");
    EXPECT_TRUE(cache.hasTexture("a"));
    cache.releaseTexture("a");
    cache.releaseTexture("b");
    EXPECT_FALSE(cache.hasTexture("a")); // one unretained texture is kept: the newer
    EXPECT_TRUE(cache.hasTexture("b"));
    EXPECT_EQ(cache.retainTexture("a"), nullptr);
    // Releasing a name the cache does not hold is accepted without an error.
    cache.releaseTexture("zzz");
}

TEST(PageIndicator, SelectsOneSymbolAndStepsOnTaps)
{
    auto stage = std::make_shared<Stage>(640, 100);
    auto indicator = std::make_shared<PageIndicator>();
    indicator->setPageCount(3);
    indicator->setGap(17);
    // The first factory makes the ordinary symbols and the second the selected one. Their
    // different widths, 10 and 12, let the test tell which kind is shown.
    indicator->setSymbolFactories([] { return box(10, 10); }, [] { return box(12, 12); });
    stage->addChild(indicator);
    indicator->validate();
    EXPECT_EQ(indicator->symbols().size(), 3U);
    EXPECT_EQ(indicator->symbols()[0]->width(), 12);
    // The tap lands at the right end, over the third symbol, yet the selection moves by a single
    // step from 0 to 1.
    tap(*stage, {indicator->actualWidth() - 1, 5});
    EXPECT_EQ(indicator->selectedIndex(), 1);
    indicator->setSelectedIndex(-1); // outside: no symbol is the selected one
    indicator->validate();
    for (const auto& symbol : indicator->symbols()) {
        EXPECT_EQ(symbol->width(), 10);
    }
}

TEST(LongPress, FiresAfterHoldingStillAndNotAfterAMove)
{
    auto stage = std::make_shared<Stage>(300, 300);
    auto tile = std::make_shared<Quad>(100, 100);
    stage->addChild(tile);
    int presses = 0;
    // The last argument is the hold time in seconds. Twenty frames fall short of it, and the
    // fifteen that follow go past it.
    LongPress press(
        *tile, [&] { ++presses; }, 0.5);
    stage->touchAt(1, TouchPhase::Began, {50, 50});
    advanceFrames(*stage, 20);
    EXPECT_EQ(presses, 0);
    advanceFrames(*stage, 15);
    EXPECT_EQ(presses, 1);
    stage->touchAt(1, TouchPhase::Ended, {50, 50});
    // The flag stays set after the finger lifts, so code handling the release can tell a long
    // press from a tap.
    EXPECT_TRUE(press.pressed());
    stage->touchAt(1, TouchPhase::Began, {50, 50});
    // A move of 30 in both directions cancels the hold, so waiting well past the hold time adds no
    // second press.
    stage->touchAt(1, TouchPhase::Moved, {80, 80});
    advanceFrames(*stage, 60);
    EXPECT_EQ(presses, 1);
}

} // namespace
} // namespace vesk::engine
