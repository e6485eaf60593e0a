/*
 * Checks the life of a sphere: how it is hit, which animation follows which, when it accepts
 * input, and how view and physics body leave together. The fixture joins a physics space with a
 * layer on the stage, and its factories place a sphere in both. An animation call creates the
 * clip, frames() moves it on, and the tests watch the current sequence, the enabled flag, the
 * layer's children and the space's bodies. Nothing here steps the space, so bodies change place
 * through explicit calls alone.
 */
#include "vesk/chainbattle/NormalSphere.hpp"
#include "vesk/chainbattle/SpecialSphere.hpp"
#include "vesk/chainbattle/SphereLookup.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/enum/SpecialSphereType.hpp"

#include "engine/physics/PhysicsSpace.hpp"
#include "engine/timeline/MovieClip.hpp"

#include "BattleStage.hpp"

namespace vesk::chainbattle {
namespace {

using vesk::testing::dumpTree;

class SphereTest : public testing::BattleStage {
protected:
    SphereTest() { stage->addChild(layer); }

    std::shared_ptr<NormalSphere> normal(const ColorSphereType& colour = ColorSphereType::Red, float x = 200,
                                         float y = 300)
    {
        auto sphere = std::make_shared<NormalSphere>(bundle(), colour, space);
        placed(*sphere, x, y);
        return sphere;
    }
    std::shared_ptr<SpecialSphere> special(const SpecialSphereType& kind = SpecialSphereType::Heal,
                                           float x = 200, float y = 300)
    {
        auto sphere = std::make_shared<SpecialSphere>(bundle(), kind, space);
        placed(*sphere, x, y);
        return sphere;
    }
    // As the board does: places the body, adds it to the space and the view to the layer.
    void placed(SphereBase& sphere, float x, float y)
    {
        // The body gets its position first, because update() copies it from the body to the view;
        // in the other order the view would join the layer at its old place.
        space.setPosition(sphere.physicalBody(), {x, y});
        space.add(sphere.physicalBody());
        sphere.update();
        // shared_from_this() requires a sphere already owned by a shared pointer, which is why the
        // factories use make_shared before calling this.
        layer->addChild(sphere.shared_from_this());
    }
    // The sequences the clip starts while the clock runs, in order, from the one it plays now.
    std::vector<std::string> sequencesOver(const SphereBase& sphere, int count)
    {
        std::vector<std::string> seen{sphere.clip()->player().currentSequence()};
        for (int frame = 0; frame < count; ++frame) {
            frames(1);
            const auto& now = sphere.clip()->player().currentSequence();
            if (now != seen.back()) {
                seen.push_back(now);
            }
        }
        return seen;
    }

    engine::PhysicsSpace space;
    std::shared_ptr<engine::DisplayObjectContainer> layer =
        std::make_shared<engine::DisplayObjectContainer>();
};

// One point tested against one sphere standing at 200,300; the name becomes the suffix of the
// generated test.
struct HitCase {
    const char* name;
    bool special;
    engine::Point offset; // from the centre, in the layer
    bool hidden;
    bool hits;
};

// The leading :: is needed because plain testing means this project's own namespace here, not
// GoogleTest's.
class SphereHitTest : public SphereTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(SphereHitTest, APointHitsInsideTheRadiusWhateverTheViewShows)
{
    const auto& c = GetParam();
    const std::shared_ptr<SphereBase> sphere =
        c.special ? std::static_pointer_cast<SphereBase>(special()) : normal();
    sphere->inEffect();
    // Invisible, fully transparent and untouchable together: the lookup must go by distance alone
    // and ignore the display flags.
    if (c.hidden) {
        sphere->setVisible(false);
        sphere->setAlpha(0);
        sphere->setTouchable(false);
    }
    // The lookup takes layer coordinates, so the offset is added to the centre; hitsPoint() below
    // takes the bare offset.
    const auto found = SphereLookup::topmost(*layer, {200 + c.offset.x, 300 + c.offset.y});
    EXPECT_EQ(found.get(), c.hits ? static_cast<ISphere*>(sphere.get()) : nullptr);
    EXPECT_EQ(sphere->hitsPoint(c.offset), c.hits);
}

// The radius is 48 for normal and 60 for special spheres, and the rim itself misses. Diagonally
// 33.8,33.8 lies about 47.8 from the centre and hits; 55 would miss a normal sphere but hits a
// special one.
INSTANTIATE_TEST_SUITE_P(
    Radii, SphereHitTest,
    ::testing::Values(HitCase{"normalJustInside", false, {47.9f, 0}, false, true},
                      HitCase{"normalOnTheRim", false, {48, 0}, false, false},
                      HitCase{"normalOnTheRimAbove", false, {0, -48}, false, false},
                      HitCase{"normalDiagonallyInside", false, {33.8f, 33.8f}, false, true},
                      HitCase{"normalHiddenFadedAndUntouchable", false, {47.9f, 0}, true, true},
                      HitCase{"specialJustInside", true, {0, 59.9f}, false, true},
                      HitCase{"specialOnTheRim", true, {0, 60}, false, false},
                      HitCase{"specialPastANormalsRadius", true, {-55, 0}, false, true},
                      HitCase{"specialHiddenFadedAndUntouchable", true, {0, 59.9f}, true, true},
                      HitCase{"specialHiddenOnTheRim", true, {-60, 0}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SphereTest, TheTopmostOfOverlappingViewsIsFoundAndASpecialOnTopHidesNormalOnes)
{
    const auto lower = normal(ColorSphereType::Blue, 200, 300);
    const auto upper = normal(ColorSphereType::Green, 240, 300);
    // 220 lies 20 from both centres, so the order on the layer decides. The point at 170 is 30
    // from the lower and 70 from the upper sphere, so the lower one alone is hit.
    EXPECT_EQ(SphereLookup::topmost(*layer, {220, 300}).get(), upper.get()) << "the later added";
    EXPECT_EQ(SphereLookup::topmost(*layer, {170, 300}).get(), lower.get());
    EXPECT_EQ(SphereLookup::topmost(*layer, {400, 300}), nullptr);

    const auto top = special(SpecialSphereType::Time, 230, 350);
    EXPECT_EQ(SphereLookup::topmost(*layer, {230, 310}).get(), top.get());
    // The point is 40 from the special's centre and about 14 from the green sphere's. The topmost
    // sphere is picked first and then checked for its kind, so the search does not go on to the
    // normal one below.
    EXPECT_EQ(SphereLookup::topmostNormal(*layer, {230, 310}), nullptr) << "a special on top gives none";
    // About 90 from the special's centre, outside its 60, and 40 from the green sphere's, inside
    // its 48.
    EXPECT_EQ(SphereLookup::topmostNormal(*layer, {240, 260}), upper) << "outside the special";

    // Views that are not spheres are passed over.
    layer->addChild(std::make_shared<engine::DisplayObjectContainer>());
    EXPECT_EQ(SphereLookup::topmost(*layer, {170, 300}).get(), lower.get());
}

TEST_F(SphereTest, OnlyTheLatestAnimationDecidesWhatFollows)
{
    const auto sphere = normal();
    EXPECT_FALSE(sphere->enabled());
    EXPECT_EQ(sphere->numChildren(), 0u) << "the view is empty until the first animation";
    // Chaining turns input off and normalEffect() turns it on again; the loop then keeps running
    // without another sequence taking over.
    sphere->chainEffect();
    EXPECT_FALSE(sphere->enabled());
    EXPECT_EQ(sphere->clip()->linkage(), "RedSphere");
    sphere->normalEffect();
    EXPECT_TRUE(sphere->enabled());
    EXPECT_EQ(sequencesOver(*sphere, 30), std::vector<std::string>{"loop"});

    sphere->inFeverEffect();
    std::vector<std::string> seen{sphere->clip()->player().currentSequence()};
    // Written out instead of using sequencesOver(), because enabled() has to hold in every frame
    // and not just at the end.
    for (int frame = 0; frame < 30; ++frame) {
        frames(1);
        ASSERT_TRUE(sphere->enabled()) << "frame " << frame;
        if (sphere->clip()->player().currentSequence() != seen.back()) {
            seen.push_back(sphere->clip()->player().currentSequence());
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"in", "chain", "chain_loop"}));

    // Two calls with no frame between them: the second must cancel what the first had queued. The
    // list therefore starts at "chain" with no "in", and the sphere ends disabled, whereas the
    // fever entry alone leaves it enabled.
    sphere->inFeverEffect();
    sphere->chainEffect();
    EXPECT_EQ(sequencesOver(*sphere, 30), (std::vector<std::string>{"chain", "chain_loop"}))
        << "the chain replaces the fever follow-up";
    EXPECT_FALSE(sphere->enabled());
    EXPECT_EQ(sphere->numChildren(), 1u) << "one clip, made once";
}

TEST_F(SphereTest, AComboedSphereIsFoundUntilItsSequenceEndsThenLeavesAtTheFramesEnd)
{
    const auto sphere = normal();
    sphere->inEffect();
    frames(10);
    // A later frame listener sees the layer as the frame left it.
    const auto watcher = std::make_shared<engine::DisplayObjectContainer>();
    std::vector<std::size_t> seenByLaterListener;
    const auto listening = watcher->addEventListener(engine::DisplayObject::ENTER_FRAME, [&](engine::Event&) {
        seenByLaterListener.push_back(layer->numChildren());
    });
    // Added after the layer, so its listener is called after the layer's spheres have handled the
    // same frame.
    stage->addChild(watcher);

    sphere->comboEffect();
    EXPECT_FALSE(sphere->enabled());
    int frame = 0;
    // The limit of 60 frames ends the loop if the sphere never leaves. In each round the sphere is
    // still found before the frame runs, although comboEffect() has already disabled it.
    while (sphere->parentRaw() && frame < 60) {
        EXPECT_EQ(SphereLookup::topmost(*layer, {200, 300}).get(), sphere.get()) << "frame " << frame;
        frames(1);
        ++frame;
    }
    EXPECT_EQ(frame, 3) << "combo lasts three frames";
    // The last entry comes from the very frame in which the sphere left, so removal happens after
    // the frame's listeners and does not disturb the children while they are being visited.
    EXPECT_EQ(seenByLaterListener.back(), 1u) << "still on the layer until the frame's end";
    EXPECT_EQ(SphereLookup::topmost(*layer, {200, 300}), nullptr);
    EXPECT_TRUE(sphere->disposed());
    EXPECT_EQ(sphere->clip(), nullptr);
    // The sphere itself destroys its body when the sequence ends; the test does not ask for it.
    EXPECT_FALSE(space.contains(sphere->physicalBody()));
    EXPECT_EQ(space.bodyCount(), 0u);
}

TEST_F(SphereTest, ATappedSpecialPlaysTapOnceThenLeavesWithItsBody)
{
    const auto sphere = special(SpecialSphereType::Fever);
    sphere->inEffect();
    frames(10);
    const auto body = sphere->physicalBody();
    sphere->tapEffect();
    EXPECT_FALSE(sphere->enabled());
    space.destroyBody(body); // the board takes it out at once; the sphere's own release does nothing
    // Two frames and no more: the third ends the tap, and a disposed sphere has no clip for
    // sequencesOver() to read.
    EXPECT_EQ(sequencesOver(*sphere, 2), std::vector<std::string>{"tap"});
    frames(1);
    EXPECT_EQ(sphere->parentRaw(), nullptr);
    EXPECT_EQ(dumpTree(*layer), "- at 0,0 size 0x0\n");
}

TEST_F(SphereTest, AColourWriteEntersAgainInTheNewColourKeepingPlaceAndSpeed)
{
    const auto sphere = normal(ColorSphereType::Red, 150, 420);
    space.setVelocity(sphere->physicalBody(), {0, 200});
    // Chaining leaves the sphere disabled, so the enabled() check after the colour write shows
    // that setType() starts the entrance again.
    sphere->chainEffect();
    frames(4);
    const auto oldClip = sphere->clip();
    sphere->setType(ColorSphereType::Purple);
    // The clip belongs to one colour, so a colour write disposes it and makes another; a pointer
    // kept from before must not be used for drawing.
    EXPECT_TRUE(oldClip->disposed());
    // Types are compared by address, each colour being one shared object.
    EXPECT_EQ(&sphere->type(), &ColorSphereType::Purple);
    EXPECT_TRUE(sphere->enabled());
    EXPECT_EQ(dumpTree(*sphere, 1), "PurpleSphere at 150,420 size 40x40\n"
                                    "  - [PurpleSphere@#1] at 0,0 size 40x40\n");
    EXPECT_EQ(space.position(sphere->physicalBody()), (engine::Point{150, 420}));
    // Place and speed live in the body, which the colour write leaves alone; replacing the body as
    // well would stop a falling sphere in mid-air.
    EXPECT_EQ(space.velocity(sphere->physicalBody()), (engine::Point{0, 200}));
    EXPECT_EQ(sequencesOver(*sphere, 10), (std::vector<std::string>{"in", "loop"}));
}

TEST_F(SphereTest, ANormalViewTurnsWithItsBodyAndASpecialOneStaysUpright)
{
    const auto turning = normal(ColorSphereType::Yellow, 100, 100);
    const auto upright = special(SpecialSphereType::Change, 400, 500);
    for (const SphereBase* sphere :
         {static_cast<SphereBase*>(turning.get()), static_cast<SphereBase*>(upright.get())}) {
        space.setRotation(sphere->physicalBody(), 0.75f);
        // Moving the body does not move the view until update() runs, so x() and y() still give
        // the old place here: 100,100 becomes 110,95.
        space.setPosition(sphere->physicalBody(), {sphere->x() + 10, sphere->y() - 5});
    }
    turning->update();
    upright->update();
    EXPECT_FLOAT_EQ(turning->rotation(), 0.75f);
    // A special sphere copies the position of its body but not the rotation, so its picture stays
    // level while the body turns.
    EXPECT_EQ(upright->rotation(), 0);
    EXPECT_EQ(turning->x(), 110);
    EXPECT_EQ(turning->y(), 95);
    EXPECT_EQ(upright->x(), 410);
    EXPECT_EQ(upright->y(), 495);
}

TEST_F(SphereTest, StopHaltsTheNestedClipsAndPlayResumesThem)
{
    const auto sphere = normal();
    sphere->play(); // before any clip: nothing to do
    sphere->inEffect();
    frames(5);
    // The nested clip has its own playhead, so stopping the outer clip alone would leave it
    // running.
    const auto shine = sphere->clip()->childClip("shine_mc");
    ASSERT_TRUE(shine);
    sphere->stop();
    const int frameOfSphere = sphere->clip()->currentFrame();
    const int frameOfShine = shine->currentFrame();
    frames(3);
    EXPECT_EQ(sphere->clip()->currentFrame(), frameOfSphere);
    EXPECT_EQ(shine->currentFrame(), frameOfShine);
    sphere->play();
    // One frame is enough to show that both playheads go on.
    frames(1);
    EXPECT_NE(sphere->clip()->currentFrame(), frameOfSphere);
    EXPECT_NE(shine->currentFrame(), frameOfShine);
}

TEST_F(SphereTest, ASphereDisposedDuringItsLastSequenceLeavesNothingThatFires)
{
    const auto comboed = normal(ColorSphereType::Pink, 100, 100);
    const auto tapped = special(SpecialSphereType::Time, 400, 400);
    // Ends its "tap" in the frame in which a later listener disposes it.
    const auto late = special(SpecialSphereType::Heal, 300, 700);
    for (auto* sphere : {static_cast<SphereBase*>(comboed.get()), static_cast<SphereBase*>(tapped.get()),
                         static_cast<SphereBase*>(late.get())}) {
        sphere->inEffect();
    }
    frames(10);
    comboed->comboEffect();
    tapped->tapEffect();
    late->tapEffect();
    // Leaves combo and tap unfinished, so the two dispose() calls below come while an end of
    // sequence is still due.
    frames(1);
    comboed->dispose();
    tapped->dispose();
    const auto watcher = std::make_shared<engine::DisplayObjectContainer>();
    const auto disposing = watcher->addEventListener(engine::DisplayObject::ENTER_FRAME, [&](engine::Event&) {
        // The clip is tested first because dispose() sets it to null and this listener goes on
        // being called. A player that has stopped marks the frame in which the sphere would leave
        // by itself at the frame's end.
        if (late->clip() && late->clip()->player().isPlaying() == false) {
            late->dispose();
        }
    });
    stage->addChild(watcher);
    frames(60);
    EXPECT_TRUE(late->disposed());
    // Ending a sequence removes view and body, but dispose() does neither: the three views and
    // three bodies remain, and whoever called it has to clear them.
    EXPECT_EQ(layer->numChildren(), 3u) << "disposed views stay for their owner to remove";
    EXPECT_EQ(space.bodyCount(), 3u) << "the space keeps the bodies its owner did not destroy";
    // An animation call after disposal is allowed and must not create a new clip.
    comboed->inEffect();
    EXPECT_EQ(comboed->clip(), nullptr) << "a disposed sphere plays nothing";
}

} // namespace
} // namespace vesk::chainbattle
