/*
 * Runs a particle effect from queued files to a picture, and checks the errors for absent or
 * malformed input. The fixture fills a fake file store; load() queues one configuration and one
 * texture for the class name, loads them and swaps in a texture with real pixels. An effect built
 * from those assets does nothing until play() puts it on the juggler, and dispose() takes it off
 * again.
 */
#include "vesk/common/display/SimpleParticleBase.hpp"

#include "support/FakeAssets.hpp"
#include "support/GoldenImage.hpp"
#include "support/SspjTestXml.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/GlTestContext.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"

#include <fstream>
#include <sstream>

namespace vesk::common {
namespace {

constexpr const char* kClass = "vesk.gacha.SparkleParticle";

// Returns the whole file as text; a file that cannot be opened gives an empty string and no error
// here.
std::string fixture(const char* name)
{
    std::ifstream in(std::string(VESK_FIXTURES) + "/pex/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SimpleParticleBaseTest : public ::testing::Test {
protected:
    SimpleParticleBaseTest()
    {
        files->add("effect/particle.xmlz", fixture("sparkle.pex"));
        files->add("effect/broken.xmlz", fixture("bad/negative-max.pex"));
        files->add("effect/texture.rqz");
    }
    // Queues the effect's two files, loads them and gives the texture real pixels.
    void load(const std::string& config, bool withTexture = true)
    {
        // "effect/missing.rqz" was never added to the file store, so with withTexture false the
        // configuration loads and the texture does not.
        SimpleParticleBase::enqueueAssets(*assets, kClass, config,
                                          withTexture ? "effect/texture.rqz" : "effect/missing.rqz");
        assets->loadQueue([](double) {});
        if (withTexture) {
            // The effect finds its texture by prefix plus class name, here
            // "particle_tex-vesk.gacha.SparkleParticle", so the key must be built the same way.
            assets->putTexture(std::string(SimpleParticleBase::PARTICLE_TEXTURE_BASE_NAME) + kClass,
                               engine::Texture::fromColor(*gl.renderer, 16, 16, 0xFFFFFFFF));
        }
    }

    engine::testing::GlTestContext gl{200, 200};
    engine::Juggler juggler;
    std::shared_ptr<vesk::testing::FakeFiles> files = std::make_shared<vesk::testing::FakeFiles>();
    // The empty handler swallows load failures, so a missing texture first shows when the effect
    // is constructed.
    std::shared_ptr<vesk::testing::FakeAssets> assets =
        std::make_shared<vesk::testing::FakeAssets>(files, [](std::exception_ptr) {});
};

TEST_F(SimpleParticleBaseTest, APlayedEffectEmitsAndDisposalTakesItOffTheScheduler)
{
    load("effect/particle.xmlz");
    EXPECT_TRUE(assets->hasAssetName(std::string("particle_conf-") + kClass));
    auto stage = std::make_shared<engine::Stage>(200, 200);
    auto effect = std::make_shared<SimpleParticleBase>(*assets, kClass, juggler);
    stage->addChild(effect);
    effect->setEmitterLocation(100, 150);
    EXPECT_EQ(juggler.size(), 0U);
    effect->play();
    // Thirty steps of 1/60 s make half a second of emission, in equal steps so that the picture
    // can be compared.
    for (int i = 0; i < 30; ++i) {
        juggler.advanceTime(1.0 / 60);
    }
    EXPECT_GT(effect->numParticles(), 10U);
    vesk::testing::expectMatchesGolden(gl.renderer->snapshotStage(*stage), "pex/sparkle_effect.png",
                                       "vesk_particle_effect");

    effect->dispose();
    EXPECT_EQ(juggler.size(), 0U);
}

TEST_F(SimpleParticleBaseTest, MissingOrMalformedFilesGiveClearErrors)
{
    using sspjplayer::test::messageOf;
    // Nothing has been loaded yet, so the configuration is the first thing found missing.
    EXPECT_EQ(messageOf<engine::Error>(
                  [&] { (void)std::make_shared<SimpleParticleBase>(*assets, kClass, juggler); }),
              std::string("Particle configuration not loaded: particle_conf-") + kClass);
    load("effect/particle.xmlz", false);
    EXPECT_EQ(messageOf<engine::Error>(
                  [&] { (void)std::make_shared<SimpleParticleBase>(*assets, kClass, juggler); }),
              std::string("Particle texture not loaded: particle_tex-") + kClass);
    // The asset name depends on the class and not on the path, so the good configuration from the
    // step before must go before the broken one can take its place.
    assets->removeAsset(std::string("particle_conf-") + kClass, true);
    load("effect/broken.xmlz");
    EXPECT_NE(messageOf<engine::Error>([&] {
                  (void)std::make_shared<SimpleParticleBase>(*assets, kClass, juggler);
              }).find("Invalid particle config"),
              std::string::npos);
}

} // namespace
} // namespace vesk::common
