/*
 * Checks the particle writer against the engine's own parser, so the two are tested as a pair and
 * not against a stored file. One test sends a JSON description through write and parse and
 * compares the resulting fields. The other feeds descriptions that must be refused by write
 * itself, with the exact wording of each refusal, before any parser sees them.
 */
#include "content/writers/ParticleConfigWriter.hpp"

#include "engine/app/Error.hpp"
#include "engine/particles/ParticleConfig.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vesk::content {
namespace {

// Every shape of setting comes back through the engine's own reader.
TEST(ParticleConfigWriterTest, EverySettingReadsBackThroughTheEnginesParser)
{
    // The names on the two sides differ: finishColor arrives as endColor, startParticleSize as
    // startSize, particleLifeSpan as lifespan. Colours are given both as a hex string and as four
    // fractions, and vectors as two-element arrays, so each accepted form is read at least once.
    const Json description = {{"texture", "texture.png"},
                              {"emitterType", "radial"},
                              {"maxParticles", 64},
                              {"duration", -1},
                              {"sourcePosition", {12.5, -4}},
                              {"sourcePositionVariance", {3, 2}},
                              {"particleLifeSpan", 1.25},
                              {"particleLifespanVariance", 0.5},
                              {"angle", 270},
                              {"gravity", {0, 98.5}},
                              {"startColor", "#FF8000FF"},
                              {"finishColor", {0.25, 0.5, 1, 0}},
                              {"startParticleSize", 20},
                              {"finishParticleSizeVariance", 2},
                              {"maxRadius", 90},
                              {"rotatePerSecond", -45},
                              {"blendFuncSource", 770},
                              {"blendFuncDestination", 1},
                              {"rotationEndVariance", 0.125},
                              {"tangentialAccelVariance", 7}};
    const auto c = engine::ParticleConfig::parse(ParticleConfigWriter::write(description));

    EXPECT_EQ(c.emitterType, engine::ParticleConfig::EmitterType::Radial);
    EXPECT_EQ(c.maxParticles, 64);
    EXPECT_EQ(c.duration, -1);
    EXPECT_EQ(c.sourceX, 12.5);
    EXPECT_EQ(c.sourceY, -4);
    EXPECT_EQ(c.sourceVarianceY, 2);
    EXPECT_EQ(c.lifespan, 1.25);
    EXPECT_EQ(c.lifespanVariance, 0.5);
    EXPECT_EQ(c.gravityY, 98.5);
    EXPECT_EQ(c.startColor.r, 1);
    // The green byte 0x80 is 128, so it becomes 128 / 255, about 0.502. That fraction has no exact
    // binary form, hence the tolerance, while 0xFF and 0x00 give exactly 1 and 0.
    EXPECT_NEAR(c.startColor.g, 128 / 255.0, 1e-9);
    EXPECT_EQ(c.startColor.b, 0);
    EXPECT_EQ(c.endColor.g, 0.5);
    EXPECT_EQ(c.endColor.a, 0);
    EXPECT_EQ(c.startSize, 20);
    EXPECT_EQ(c.endSizeVariance, 2);
    EXPECT_EQ(c.maxRadius, 90);
    EXPECT_EQ(c.rotatePerSecond, -45);
    EXPECT_EQ(c.blendSource, 770);
    EXPECT_EQ(c.blendDestination, 1);
    EXPECT_EQ(c.rotationEndVariance, 0.125);
    EXPECT_EQ(c.tangentialAccelerationVariance, 7);
    // Settings not given keep the reader's defaults.
    EXPECT_EQ(c.speed, 0);
    EXPECT_EQ(c.endColorVariance.a, 0);
}

TEST(ParticleConfigWriterTest, RefusesWhatTheReaderWouldRefuseOrMisread)
{
    // Each description holds one mistake: a misspelt name, a value out of range, a fraction where
    // a whole number is needed, a wrong type, a wrong element count or an empty file name. The
    // message quotes the offending value itself, so the colour {1, 1, 2, 1} is reported as 2 and
    // not as the whole array.
    const std::pair<Json, const char*> cases[] = {
        {{{"maxParticle", 10}}, "no particle setting \"maxParticle\""},
        {{{"maxParticles", 100001}}, "maxParticles is out of range (100001)"},
        {{{"maxParticles", 2.5}}, "maxParticles takes a whole number, not 2.5"},
        {{{"particleLifeSpan", -1}}, "particleLifeSpan is out of range (-1)"},
        {{{"emitterType", 2}}, "emitterType is \"gravity\" or \"radial\", not 2"},
        {{{"gravity", {1, 2, 3}}}, "gravity takes [x, y]"},
        {{{"speed", "fast"}}, "speed takes a number, not \"fast\""},
        {{{"startColor", {1, 1, 2, 1}}}, "startColor is out of range (2)"},
        {{{"blendFuncSource", 70000}}, "blendFuncSource is out of range (70000)"},
        {{{"texture", ""}}, "texture takes a file name"},
        {Json::array(), "a particle effect is a JSON object"},
    };
    for (const auto& [description, message] : cases) {
        // Adds the JSON to a failure, since the cases share the same check lines.
        SCOPED_TRACE(description.dump());
        try {
            static_cast<void>(ParticleConfigWriter::write(description));
            // Reached only when write returns, which would mean the bad description was accepted.
            ADD_FAILURE() << "accepted";
        } catch (const engine::Error& e) {
            EXPECT_EQ(e.what(), std::string("Invalid description: ") + message);
        }
    }
}

} // namespace
} // namespace vesk::content
