/*
 * Checks the physics space in board units and seconds. Most tests use a walled space without
 * gravity, make circles through its helper and step it, then compare positions and velocities with
 * values worked out by hand. One step is 1/30 s, which the expected numbers rely on. Bodies are
 * reached through handles, and a handle to a destroyed body must stay harmless even after its slot
 * is reused.
 */
#include "engine/physics/PhysicsSpace.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace vesk::engine {
namespace {

constexpr float BOARD_W = 640;
constexpr float BOARD_H = 908;

// A zero-gravity space walled to the board by four boxes 200 units thick.
struct WalledSpace {
    // All four walls are boxes of one static body, so they add 1 to bodyCount, not 4.
    WalledSpace() { space.createStaticBody(WALLS); }

    BodyHandle circle(Point at, Point velocity, float radius = 48)
    {
        const BodyHandle body = space.createCircleBody({radius, 1, 1});
        space.setPosition(body, at);
        space.setVelocity(body, velocity);
        // A body does not move until it is added, so position and velocity are set first and the
        // first step starts from them.
        space.add(body);
        return body;
    }
    void steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            space.step();
        }
    }
    // Thirty spheres as the board drops them, 200 units/s downwards, in five rows of six.
    std::vector<BodyHandle> dropThirty()
    {
        std::vector<BodyHandle> bodies;
        for (int i = 0; i < 30; ++i) {
            // Bodies 0, 7, 14, 21 and 28 are the large ones. A radius is pushed for each body in
            // the same order, so radii[i] belongs to bodies[i] as long as dropThirty is called
            // once per space.
            radii.push_back(i % 7 == 0 ? 60.0f : 48.0f);
            // The column is i % 6 and the row i / 6: body 8 starts at x = 60 + 2 * 104 = 268 and y
            // = 70 + 125 = 195.
            const Point at{60 + 104.0f * static_cast<float>(i % 6), 70 + 125.0f * static_cast<float>(i / 6)};
            bodies.push_back(circle(at, {0, 200}, radii.back()));
        }
        return bodies;
    }

    // Each box is x, y, width, height. The sides overlap at the corners, 1040 = 640 + 2 * 200 and
    // 1308 = 908 + 2 * 200, so no gap is left there; the inner faces lie exactly on the board's
    // edges.
    static constexpr std::array<PhysicsBox, 4> WALLS{{{-200, -200, 1040, 200},
                                                      {-200, BOARD_H, 1040, 200},
                                                      {-200, -200, 200, 1308},
                                                      {BOARD_W, -200, 200, 1308}}};
    PhysicsSpace space;
    std::vector<float> radii;
};

// The walled space is a base class so that tests use its members directly, and each test gets a
// new one.
class PhysicsSpaceTest : public ::testing::Test, protected WalledSpace {};

TEST_F(PhysicsSpaceTest, ThirtyFallingCirclesStayInsideTheWalls)
{
    const auto bodies = dropThirty();
    float fastest = 0;
    for (int step = 0; step < 3000; ++step) {
        space.step();
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const Point p = space.position(bodies[i]);
            // Contacts may overlap by a little slop; never by more than a unit.
            ASSERT_GT(p.x, radii[i] - 1) << "body " << i << " at step " << step;
            ASSERT_LT(p.x, BOARD_W - radii[i] + 1) << "body " << i << " at step " << step;
            ASSERT_GT(p.y, radii[i] - 1) << "body " << i << " at step " << step;
            ASSERT_LT(p.y, BOARD_H - radii[i] + 1) << "body " << i << " at step " << step;
            const Point v = space.velocity(bodies[i]);
            fastest = std::max(fastest, std::hypot(v.x, v.y));
        }
    }
    EXPECT_GT(fastest, 20) << "the spheres still move after 3,000 steps: sleeping is off";
    // Thirty circles and the one body that holds the walls.
    EXPECT_EQ(space.bodyCount(), 31u);
}

TEST_F(PhysicsSpaceTest, AHeadOnWallBounceKeepsTheSpeed)
{
    const BodyHandle body = circle({320, 454}, {50, 0});
    // The circle's edge meets the wall at x = 592, after 272 units or about 5.4 s; 180 steps are 6
    // s, so it is already on its way back but far from the opposite wall.
    steps(30 * 6); // 270 units to the wall take 5.4 s
    const Point v = space.velocity(body);
    EXPECT_NEAR(v.x, -50, 0.5);
    EXPECT_NEAR(v.y, 0, 1e-3);
    EXPECT_LT(space.position(body).x, BOARD_W - 48);
}

TEST_F(PhysicsSpaceTest, APutBackKeepsTheVelocityAndRotation)
{
    const BodyHandle body = circle({320, 454}, {30, -60});
    space.setRotation(body, 0.5f);
    space.setPosition(body, {200, 80});
    // Setting the position must take effect at once, without a step, and leave the other state
    // alone.
    EXPECT_EQ(space.position(body), (Point{200, 80}));
    EXPECT_NEAR(space.velocity(body).x, 30, 1e-4);
    EXPECT_NEAR(space.velocity(body).y, -60, 1e-4);
    EXPECT_FLOAT_EQ(space.rotation(body), 0.5f);
    space.step();
    // One step moves it by 30 / 30 = 1 to the right and 60 / 30 = 2 up.
    EXPECT_NEAR(space.position(body).x, 201, 1e-3);
    EXPECT_NEAR(space.position(body).y, 78, 1e-3);
}

TEST_F(PhysicsSpaceTest, ABodyMovesOnlyOnceAdded)
{
    const BodyHandle body = space.createCircleBody({48, 1, 1});
    space.setPosition(body, {100, 100});
    space.setVelocity(body, {0, 90});
    EXPECT_FALSE(space.isAdded(body));
    steps(3);
    EXPECT_EQ(space.position(body), (Point{100, 100}));
    space.add(body);
    steps(3);
    // Only the three steps after the add count: 3 * 90 / 30 = 9 units.
    EXPECT_NEAR(space.position(body).y, 109, 1e-3);
}

TEST_F(PhysicsSpaceTest, AStaleHandleDoesNothing)
{
    const BodyHandle stale = circle({100, 100}, {10, 0});
    space.destroyBody(stale);
    EXPECT_FALSE(space.contains(stale));
    const BodyHandle reused = circle({300, 300}, {0, 30});
    // The rest of the test has meaning only if both handles share an index, so this stops it
    // otherwise; the generation is then all that tells them apart.
    ASSERT_EQ(reused.index, stale.index) << "the slot is reused with a new generation";
    EXPECT_NE(reused, stale);

    // Each of these calls would damage the reused body if only the index were compared. Reads
    // through the stale handle give a zero point instead of the new body's values.
    space.destroyBody(stale);
    space.setPosition(stale, {10, 10});
    space.setVelocity(stale, {500, 500});
    space.setRotation(stale, 2);
    space.add(stale);
    EXPECT_EQ(space.position(stale), (Point{}));
    EXPECT_EQ(space.velocity(stale), (Point{}));
    EXPECT_TRUE(space.contains(reused));
    EXPECT_EQ(space.position(reused), (Point{300, 300}));
    EXPECT_NEAR(space.velocity(reused).y, 30, 1e-4);
    EXPECT_EQ(space.rotation(reused), 0);
    EXPECT_EQ(space.bodyCount(), 2u) << "the walls and the reused body";

    // A default handle and one with an index that was never given out are ignored as well.
    space.destroyBody(BodyHandle{});
    space.destroyBody(BodyHandle{99, 1});
    EXPECT_EQ(space.bodyCount(), 2u);
}

TEST(PhysicsSpaceRuns, TwoRunsOfOneWorldEndAtTheSamePositions)
{
    const auto run = [] {
        WalledSpace world;
        const auto bodies = world.dropThirty();
        world.steps(600);
        std::vector<Point> out;
        for (const BodyHandle body : bodies) {
            out.push_back(world.space.position(body));
        }
        return out;
    };
    // The points are compared exactly, with no tolerance: equal input has to give equal floats.
    EXPECT_EQ(run(), run());
}

TEST(PhysicsSpaceGravity, GravityIsInUnitsPerSecondSquared)
{
    PhysicsSpace space({0, 300});
    EXPECT_EQ(space.gravity(), (Point{0, 300}));
    const BodyHandle body = space.createCircleBody({10, 0, 1});
    space.add(body);
    space.step();
    // One step adds 300 / 30 = 10 units per second.
    EXPECT_NEAR(space.velocity(body).y, 10, 1e-3);
}

} // namespace
} // namespace vesk::engine
