/*
 * Runs a particle emitter the way a scene does: a Juggler advances it, a Stage draws it and the
 * snapshot is checked. The configuration comes from the sparkle fixture and the texture is a plain
 * white square. The emitter has to be added to both the juggler and the stage and then started,
 * since the one moves time and the other draws.
 */
#include "engine/particles/ParticleEmitter.hpp"

#include "engine/display/Juggler.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"

#include "engine/display/GlTestContext.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vesk::engine {
namespace {

ParticleConfig sparkle()
{
    std::ifstream in(std::filesystem::path(VESK_FIXTURES) / "pex" / "sparkle.pex");
    std::stringstream s;
    s << in.rdbuf();
    return ParticleConfig::parse(s.str());
}

TEST(ParticleEmitterTest, OneSecondOnTheSchedulerDrawnInOneCall)
{
    testing::GlTestContext gl(200, 200);
    const std::vector<std::uint8_t> white(8 * 8 * 4, 255);
    auto texture = Texture::fromBgra(*gl.renderer, white, 8, 8);
    auto emitter = std::make_shared<ParticleEmitter>(sparkle(), texture);
    emitter->setEmitterLocation(100, 150);
    auto stage = std::make_shared<Stage>(200, 200);
    stage->addChild(emitter);
    Juggler juggler;
    juggler.add(emitter);
    emitter->start();
    std::size_t most = 0;
    for (int frame = 0; frame < 60; ++frame) {
        juggler.advanceTime(1.0 / 60);
        // The limit of 60 is the fixture's maxParticles and is checked in each frame, not only at
        // the end.
        ASSERT_LE(emitter->numParticles(), 60U);
        most = std::max(most, emitter->numParticles());
    }
    EXPECT_GT(most, 40U);

    const Pixels picture = gl.renderer->snapshotStage(*stage);
    // The count belongs to the snapshot just taken: all live particles share one draw call.
    EXPECT_EQ(gl.renderer->drawCalls(), 1);
    PngFile::write(std::filesystem::temp_directory_path() / "particles-1s.png", picture);
    // Particles rise from the emitter: something is drawn above it, nothing far below.
    int lit = 0;
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x) {
            lit += testing::pixelAt(picture, x, y)[0] > 40 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(testing::pixelAt(picture, 100, 199)[0], 0);
    EXPECT_EQ(emitter->blendMode(), BlendMode::Add);

    // Disposing must also end the scheduling; this is checked after one more advance, which must
    // cope with a disposed emitter.
    emitter->dispose();
    juggler.advanceTime(1.0 / 60);
    EXPECT_FALSE(juggler.contains(emitter.get()));
    EXPECT_EQ(emitter->numParticles(), 0U);
}

} // namespace
} // namespace vesk::engine
