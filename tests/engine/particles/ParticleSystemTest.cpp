/*
 * Checks the particle configuration parser and the simulation without any drawing. Fixture files
 * or small inline documents go through ParticleConfig::parse, or a config is filled in by hand,
 * and the result drives a ParticleSystem. The system emits only after start, moves only in
 * advanceTime, and after stop lets its live particles run out. Time is passed in as seconds, so
 * the results do not depend on a real clock.
 */
#include "engine/particles/ParticleSystem.hpp"

#include "engine/app/Error.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace vesk::engine {
namespace {

std::string readFixture(const std::filesystem::path& name)
{
    std::ifstream in(std::filesystem::path(VESK_FIXTURES) / "pex" / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ParticleConfigTest, ReadsTheDesignerFile)
{
    const auto c = ParticleConfig::parse(readFixture("sparkle.pex"));
    EXPECT_EQ(c.emitterType, ParticleConfig::EmitterType::Gravity);
    EXPECT_EQ(c.maxParticles, 60);
    EXPECT_DOUBLE_EQ(c.lifespan, 0.8);
    EXPECT_DOUBLE_EQ(c.lifespanVariance, 0.2);
    EXPECT_DOUBLE_EQ(c.angle, 270);
    EXPECT_DOUBLE_EQ(c.gravityY, 200);
    EXPECT_DOUBLE_EQ(c.sourceVarianceX, 10);
    EXPECT_DOUBLE_EQ(c.tangentialAccelerationVariance, 5);
    EXPECT_DOUBLE_EQ(c.startColor.g, 0.8);
    EXPECT_DOUBLE_EQ(c.endColor.a, 0);
    EXPECT_DOUBLE_EQ(c.endSizeVariance, 2);
    EXPECT_DOUBLE_EQ(c.rotationEnd, 180);
    // A duration of -1 stands for emission without an end: the run below still reports emitting
    // after a full second.
    EXPECT_DOUBLE_EQ(c.duration, -1);
    EXPECT_EQ(c.blendSource, 770);
    EXPECT_EQ(c.blendDestination, 1);

    const auto ring = ParticleConfig::parse(readFixture("ring.pex"));
    EXPECT_EQ(ring.emitterType, ParticleConfig::EmitterType::Radial);
    EXPECT_DOUBLE_EQ(ring.maxRadius, 100);
    EXPECT_DOUBLE_EQ(ring.rotatePerSecond, 90);
}

class BadParticleConfigTest : public ::testing::TestWithParam<std::string> {};

// Each bad file must be refused with the engine's Error. Another exception type is not caught here
// and fails the test too, so library errors may not leak out of the parser.
TEST_P(BadParticleConfigTest, FailsWithItsOwnError)
{
    try {
        static_cast<void>(ParticleConfig::parse(readFixture(std::filesystem::path("bad") / GetParam())));
        FAIL() << "accepted " << GetParam();
    } catch (const Error& e) {
        // rfind with position 0 looks only at the start of the text, so this is a prefix check.
        EXPECT_EQ(std::string(e.what()).rfind("Invalid particle config: ", 0), 0U) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BadParticleConfigTest,
                         ::testing::Values("truncated.pex", "too-many.pex", "negative-max.pex",
                                           "not-a-number.pex", "nan.pex", "emitter-type.pex",
                                           "negative-life.pex", "wrong-root.pex"));

TEST(ParticleSystemTest, OneSecondOnTheClockNeverExceedsTheMaximum)
{
    ParticleSystem system(ParticleConfig::parse(readFixture("sparkle.pex")));
    system.setEmitterLocation(320, 568);
    system.start();
    std::size_t most = 0;
    for (int frame = 0; frame < 60; ++frame) {
        system.advanceTime(1.0 / 60);
        ASSERT_LE(system.count(), 60U);
        most = std::max(most, system.count());
    }
    EXPECT_GE(most, 50U); // 75 per second for about 0.8 s each
    EXPECT_TRUE(system.emitting());
    for (const Particle& p : system.particles()) {
        EXPECT_LT(p.age, p.life);
        EXPECT_GT(p.size, 0);
    }
    // A large step emits no more than the maximum either.
    system.advanceTime(10);
    EXPECT_LE(system.count(), 60U);
    system.stop();
    // The longest life is 0.8 + 0.2 = 1.0 s, so 1.1 s after the stop the last particle must be
    // gone.
    system.advanceTime(1.1);
    EXPECT_EQ(system.count(), 0U);
}

struct BoundedCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ between rows.
    std::string name;
    double lifespan;
    int maxParticles;
    std::size_t live; // after every step
};

class BoundedEmissionTest : public ::testing::TestWithParam<BoundedCase> {};

// Configurations the parser accepts whose emission interval is below what the emit debt can
// subtract: each step still ends, with at most maxParticles emitted.
TEST_P(BoundedEmissionTest, EachStepEndsWithAtMostTheMaximum)
{
    const BoundedCase& row = GetParam();
    char pex[200];
    // Seventeen significant digits bring a double back unchanged, which matters for a value as
    // small as denorm_min.
    std::snprintf(pex, sizeof pex,
                  R"(<particleEmitterConfig><particleLifeSpan value="%.17g"/>)"
                  R"(<maxParticles value="%d"/></particleEmitterConfig>)",
                  row.lifespan, row.maxParticles);
    ParticleSystem system(ParticleConfig::parse(pex));
    system.start();
    // The step of 1e9 s comes between normal ones to show that neither its length nor a debt left
    // over from it changes the count.
    for (const double step : {1.0 / 60, 1.0 / 60, 1e9, 1.0 / 60}) {
        system.advanceTime(step);
        EXPECT_EQ(system.count(), row.live) << step;
    }
    EXPECT_TRUE(system.emitting());
}

// The interval between particles is lifespan / maxParticles. Taking 1e-30 from a debt of 1/60
// leaves the double as it was, and denorm_min / 1000 is 0, so a loop that only subtracts the
// interval would not end. A lifespan of 0 must emit nothing rather than divide by it.
INSTANTIATE_TEST_SUITE_P(Degenerate, BoundedEmissionTest,
                         ::testing::Values(BoundedCase{"lifespanBelowTheStepsPrecision", 1e-30, 1, 1},
                                           BoundedCase{"intervalThatUnderflowsToZero",
                                                       std::numeric_limits<double>::denorm_min(), 1000, 1000},
                                           BoundedCase{"lifespanOfZeroEmitsNothing", 0, 50, 0}),
                         [](const ::testing::TestParamInfo<BoundedCase>& info) { return info.param.name; });

TEST(ParticleSystemTest, GravityPullsAParticleThatHasNoSpeed)
{
    ParticleConfig c;
    c.maxParticles = 1;
    c.lifespan = 10;
    c.gravityY = 100;
    c.startSize = c.endSize = 4;
    ParticleSystem system(c);
    system.start();
    system.advanceTime(10.0); // one particle per 10 s: emitted at the end of this step
    // Stopping keeps the count at one, so particles()[0] below is the particle being followed.
    system.stop();
    ASSERT_EQ(system.count(), 1U);
    for (int i = 0; i < 100; ++i) {
        system.advanceTime(0.01);
    }
    const Particle& p = system.particles()[0];
    EXPECT_NEAR(p.x, 0, 1e-9);
    // After 100 steps of 0.01 s the exact fall is 50, while the semi-implicit sum is 100 * 0.0001
    // * 5050 = 50.5, inside the tolerance of 1.
    EXPECT_NEAR(p.y, 0.5 * 100 * 1.0, 1.0); // semi-implicit Euler: within one step of the exact fall
}

TEST(ParticleSystemTest, RadialParticlesCircleFromMaxTowardsMinRadius)
{
    ParticleSystem system(ParticleConfig::parse(readFixture("ring.pex")));
    system.setEmitterLocation(50, 50);
    system.start();
    system.advanceTime(0.1);
    ASSERT_GT(system.count(), 0U);
    for (const Particle& p : system.particles()) {
        // The distance is taken from the emitter's place at (50, 50), as particle positions are
        // not relative to it.
        const double r = std::hypot(p.x - 50, p.y - 50);
        EXPECT_LE(r, 100.0 + 1e-6);
        EXPECT_GE(r, 20.0 - 1e-6);
    }
    // The configured duration of 0.5 s ends the emission.
    system.advanceTime(0.45);
    EXPECT_FALSE(system.emitting());
    // Without new particles the count can only stay or fall.
    const auto left = system.count();
    system.advanceTime(0.01);
    EXPECT_LE(system.count(), left);
}

TEST(ParticleSystemTest, WritesOneQuadPerParticleWithItsColour)
{
    ParticleConfig c;
    c.maxParticles = 10;
    c.lifespan = 1;
    c.startSize = c.endSize = 10;
    c.startColor = c.endColor = {1, 0.5, 0.25, 0.5};
    ParticleSystem system(c);
    system.setEmitterLocation(100, 200);
    system.start();
    // The interval is 1 / 10 = 0.1 s, so particles are due at 0.1, 0.2 and 0.3 s; the step ends
    // well between two of them to keep rounding out of the count.
    system.advanceTime(0.35); // three particles
    std::vector<ParticleVertex> vertices;
    // The frame gives u from 0.5 to 1, v from 0 to 0.5 and an aspect of 2.
    system.vertices(vertices, ParticleTextureFrame{0.5f, 0, 1, 0.5f, 2.0f});
    ASSERT_EQ(vertices.size(), system.count() * 4);
    ASSERT_EQ(system.count(), 3U);
    // A size of 10 reaches 5 to each side of x = 100 and, doubled by the aspect, 10 above and
    // below y = 200. Vertex 0 is the top left, 1 the top right, 2 the bottom left and 3 the bottom
    // right.
    EXPECT_FLOAT_EQ(vertices[0].x, 95);
    EXPECT_FLOAT_EQ(vertices[0].y, 190); // aspect 2: twice as high as wide
    EXPECT_FLOAT_EQ(vertices[3].x, 105);
    EXPECT_FLOAT_EQ(vertices[3].y, 210);
    EXPECT_FLOAT_EQ(vertices[1].u, 1);
    EXPECT_FLOAT_EQ(vertices[2].v, 0.5f);
    EXPECT_FLOAT_EQ(vertices[2].g, 0.5f);
    EXPECT_FLOAT_EQ(vertices[2].a, 0.5f);
}

} // namespace
} // namespace vesk::engine
