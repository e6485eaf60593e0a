/*
 * Covers how an RQZ atlas is picked, loaded, restored after a lost graphics context and waited for
 * by the bundle loader. Tests write small files into a temporary directory and hand the rig's
 * renderer and services to the code under test. A started load stays pending until rig.finish()
 * runs, so a test can check the state between the request and its completion. Load errors gather
 * in rig.errors, while lookup errors are thrown as engine::Error.
 */
#include "vesk/common/timeline/RqzAtlasLookup.hpp"
#include "vesk/common/timeline/RqzAtlasSource.hpp"
#include "vesk/common/timeline/TimelineBundleLoader.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/RenderTexture.hpp"
#include "engine/timeline/BundleConfig.hpp"
#include "engine/timeline/PngFileSource.hpp"

#include "support/TempDirectory.hpp"
#include "vesk/common/display/AssetTestSupport.hpp"

#include <fstream>

namespace vesk::common {
namespace {

using vesk::testing::AssetTestRig;

void writeBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each pixel takes four bytes with the given value first and an opaque alpha last, so a 4 by 4
// image gives 64 bytes.
std::vector<std::uint8_t> solid(int width, int height, std::uint8_t blue)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), {blue, 0, 0, 255});
    }
    return pixels;
}

class RqzAtlasSourceTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir.path()); }
    // Header and pixels come from the same width and height, so the file always agrees with
    // itself. A mismatch can only come from the size a test passes to the source.
    std::filesystem::path rqz(const std::string& name, int width = 4, int height = 4, float scale = 1)
    {
        const auto path = dir.path() / name;
        writeBytes(path,
                   native::RqzContainer::write(solid(width, height, 200), static_cast<std::uint32_t>(width),
                                               static_cast<std::uint32_t>(height), scale));
        return path;
    }
    // Turns the refusal into text so that it can be compared in one line. The fallback "no error"
    // matches no expected message, so a lookup that succeeds fails the comparison.
    std::string lookupError(const std::filesystem::path& png)
    {
        try {
            (void)RqzAtlasLookup::make(*rig.gl.renderer, rig.services())(png, engine::AtlasConfig{});
        } catch (const engine::Error& e) {
            return e.what();
        }
        return "no error";
    }

    AssetTestRig rig;
    vesk::testing::TempDirectory dir{"rqzatlas"};
};

TEST_F(RqzAtlasSourceTest, LookupPrefersRqzThenPngAndRefusesTheRest)
{
    // The two files differ in size, 4 by 2 against 2 by 2, so the reported texture size also shows
    // which one was taken.
    rqz("both/a.rqz", 4, 2, 2);
    engine::PngFile::write(dir.path() / "both/a.png", {2, 2, std::vector<std::uint8_t>(16, 255)});
    std::filesystem::create_directories(dir.path() / "png");
    engine::PngFile::write(dir.path() / "png/a.png", {2, 2, std::vector<std::uint8_t>(16, 255)});
    writeBytes(dir.path() / "atf/a.atf", std::vector<std::uint8_t>{'A', 'T', 'F'});
    std::filesystem::create_directories(dir.path() / "none");

    const auto lookup = RqzAtlasLookup::make(*rig.gl.renderer, rig.services());
    // The caller asks for the .png name, and the lookup still takes the .rqz beside it. The size
    // stays 4 by 2 at scale 2, so it is counted in pixels and not divided by the scale.
    const auto both = lookup(dir.path() / "both/a.png", engine::AtlasConfig{});
    EXPECT_EQ(both->sourceType(), RqzAtlasSource::SOURCE_TYPE_RQZ_URL);
    EXPECT_EQ(both->textureSize(), (engine::Point{4, 2}));
    EXPECT_EQ(both->textureScale(), 2.0);
    EXPECT_EQ(lookup(dir.path() / "png/a.png", engine::AtlasConfig{})->sourceType(),
              engine::TextureSource::SOURCE_TYPE_PNG_URL);
    // The .atf file exists but is refused, and the message names that file instead of the .png
    // that was asked for.
    EXPECT_EQ(lookupError(dir.path() / "atf/a.png"),
              "unsupported texture file: '" + (dir.path() / "atf/a.atf").string() + "'");
    // With no candidate present the error names the .atf path, which differs from the message for
    // a file that exists but is unsupported.
    EXPECT_EQ(lookupError(dir.path() / "none/a.png"),
              "File or directory not found: '" + (dir.path() / "none/a.atf").string() + "'");
}

TEST_F(RqzAtlasSourceTest, OneLoadPerRequestAndContextLossRefillsTheSameTexture)
{
    RqzAtlasSource source(rqz("a.rqz").string(), {4, 4}, 1, *rig.gl.renderer, rig.services());
    int ready = 0;
    auto handle =
        source.addEventListener(engine::TextureSource::TEXTURE_READY, [&](engine::Event&) { ++ready; });
    const auto texture = source.texture();
    // Asking again while the load is pending returns the same texture and starts no second load.
    EXPECT_EQ(source.texture(), texture);
    EXPECT_EQ(rig.loader->started, 1);
    EXPECT_FALSE(source.ready());

    // A loss while the pixels load: the running load serves, one upload.
    rig.gl.renderer->simulateContextLoss();
    EXPECT_EQ(rig.loader->started, 1);
    rig.finish();
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(source.ready());

    // A loss after ready: cleared, reloaded, ready again in the same object.
    rig.gl.renderer->simulateContextLoss();
    EXPECT_FALSE(source.ready());
    EXPECT_EQ(rig.loader->started, 2);
    // A load that finishes while the rig counts as lost raises no ready event, even after the
    // timers move on by a second, so the count stays at 1. Once the flag is cleared, the next
    // finish brings it to 2.
    rig.lost = true;
    rig.finish();
    rig.timers.advance(1.0, rig.errors);
    EXPECT_EQ(ready, 1);
    rig.lost = false;
    rig.finish();
    EXPECT_EQ(ready, 2);
    // The texture taken before both losses must still be the current one, since users of the atlas
    // keep holding it.
    EXPECT_EQ(source.texture(), texture);
    EXPECT_TRUE(rig.errors.empty());
}

TEST_F(RqzAtlasSourceTest, PixelsThatDisagreeWithTheHeaderAreALoadError)
{
    // The source is told to expect 4 by 4 while the file holds 2 by 2.
    RqzAtlasSource source(rqz("small.rqz", 2, 2).string(), {4, 4}, 1, *rig.gl.renderer, rig.services());
    (void)source.texture();
    // The mismatch shows up when the load completes and is reported through rig.errors; nothing is
    // thrown at the caller. The source then counts as neither ready nor loading.
    rig.finish();
    EXPECT_EQ(rig.errors,
              std::vector<std::string>{"Can't load file: " + (dir.path() / "small.rqz").string()});
    EXPECT_FALSE(source.ready());
    EXPECT_FALSE(source.loading());
}

TEST_F(RqzAtlasSourceTest, BundleCompletesOnlyAfterItsRqzAtlasIsUploaded)
{
    std::filesystem::copy_file(std::filesystem::path(VESK_FIXTURES) / "timeline" / "mini.json",
                               dir.path() / "mini.tlb");
    // The atlas lies beside the bundle under the same base name, which is where the loader looks
    // for it.
    rqz("mini.rqz", 32, 16);
    engine::Juggler juggler;
    TimelineBundleLoader loader(juggler, RqzAtlasLookup::make(*rig.gl.renderer, rig.services()));
    int completions = 0;
    auto handle =
        loader.addEventListener(TimelineBundleLoader::COMPLETE, [&](engine::Event&) { ++completions; });
    loader.load(dir.path() / "mini.tlb");
    // Loading proceeds over juggler frames. Four of them are enough to reach the atlas request,
    // and then the bundle has to wait for the one pending load.
    for (int frame = 0; frame < 4; ++frame) {
        juggler.advanceTime(1.0 / 60);
    }
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(rig.loader->pending(), 1u);
    rig.finish();
    // Finishing the load alone is not relied on for completion; the juggler gets further frames to
    // deliver the event.
    for (int frame = 0; frame < 4; ++frame) {
        juggler.advanceTime(1.0 / 60);
    }
    EXPECT_EQ(completions, 1);
    const auto bundle = loader.timelineBundle();
    ASSERT_NE(bundle, nullptr);
    loader.dispose();
    EXPECT_EQ(loader.timelineBundle(), nullptr);
    EXPECT_EQ(rig.loader->started, 1);
}

TEST_F(RqzAtlasSourceTest, AFailedConversionDispatchesFailedAndThrows)
{
    std::filesystem::copy_file(std::filesystem::path(VESK_FIXTURES) / "timeline" / "mini.json",
                               dir.path() / "mini.tlb");
    engine::Juggler juggler;
    TimelineBundleLoader loader(juggler, RqzAtlasLookup::make(*rig.gl.renderer, rig.services()));
    std::vector<std::string> failures;
    auto handle = loader.addEventListener(TimelineBundleLoader::FAILED, [&](engine::Event& event) {
        failures.push_back(std::any_cast<std::string>(event.data()));
    });
    std::string thrown;
    // Both the load call and the frames stand inside the try block, so the error is caught
    // whichever of them raises it.
    try {
        loader.load(dir.path() / "mini.tlb");
        for (int frame = 0; frame < 4; ++frame) {
            juggler.advanceTime(1.0 / 60);
        }
    } catch (const engine::Error& e) {
        thrown = e.what();
    }
    // No atlas was written beside the bundle, so the lookup's own message must arrive unchanged
    // both as the event's data and as the thrown error.
    const std::string expected = "File or directory not found: '" + (dir.path() / "mini.atf").string() + "'";
    EXPECT_EQ(thrown, expected);
    EXPECT_EQ(failures, std::vector<std::string>{expected});
}

} // namespace
} // namespace vesk::common
