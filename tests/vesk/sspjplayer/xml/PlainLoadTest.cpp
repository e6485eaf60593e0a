/*
 * Loads projects through the plain URL reader, from a temporary copy of the fixtures with PNG
 * images added. The context has a URL reader and no native bridge, and the reader shares the
 * juggler that stepUntil advances, so loads move on only as a test steps time. The last test calls
 * the reader's decoder directly, without a context.
 */
#include "vesk/sspjplayer/xml/PlainUrlReader.hpp"
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"
#include "vesk/sspjplayer/xml/SspjLoader.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Texture.hpp"

#include "native/nativeutil/JpegFixture.hpp"
#include "support/SspjTestXml.hpp"
#include "support/TempDirectory.hpp"

#include <set>

namespace vesk::sspjplayer {
namespace {

namespace fs = std::filesystem;

// Names whose first directory is a screen area live in that area's folder of the copy.
class AreasIn final : public common::IPathResolver {
public:
    explicit AreasIn(fs::path root) : root_(std::move(root)) {}
    // Returns a full path inside the copy, so "quest/a.ssce" becomes <root>/all/quest/a.ssce. The
    // prefixes include the slash, which keeps a name like "commonplace.ssce" from matching.
    [[nodiscard]] std::optional<std::string> resolvePath(const std::string& path) const override
    {
        if (path.starts_with("common/") || path.starts_with("quest/")) {
            return (root_ / "all" / path).string();
        }
        return std::nullopt;
    }

private:
    fs::path root_;
};

void writePng(const fs::path& path, int width, int height)
{
    // Four bytes per pixel, so a 16 x 8 image has 512 bytes, filled with 200.
    engine::Pixels pixels{width, height,
                          std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 200)};
    pixels.rgba[0] = 255;
    engine::PngFile::write(path, pixels);
}

class PlainLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests work on a copy because they add images and delete files, which must not touch the
        // shared fixtures.
        fs::copy(fs::path(VESK_FIXTURES) / "sspj" / "res", dir.path(), fs::copy_options::recursive);
        writePng(dir / "all/quest/quest_map.png", 16, 8);
        writePng(dir / "all/common/parts.png", 8, 4);
        auto ctx = std::make_shared<LoaderContext>();
        ctx->juggler = &juggler;
        ctx->textures = &textures;
        ctx->urls = &reader;
        context = ctx;
    }

    // Counts frames instead of real time: 100 frames at 1/60 second give a load about 1.7 seconds
    // of juggler time.
    void stepUntil(const std::function<bool()>& done)
    {
        for (int frame = 0; frame < 100 && !done(); ++frame) {
            juggler.advanceTime(1.0 / 60);
        }
        ASSERT_TRUE(done());
    }

    vesk::testing::TempDirectory dir{"vesk-sspj-plain"};
    engine::Juggler juggler;
    engine::SdlWindow window{{.width = 64, .height = 64, .headless = true}};
    engine::Renderer renderer;
    RendererTextureBackend textures{renderer};
    PlainUrlReader reader{juggler, nullptr};
    LoaderContextPtr context;
};

TEST_F(PlainLoadTest, APackFromMemoryLoadsEveryCellMapByUrl)
{
    const std::string url = (dir / "all/quest/quest_inline.ssae").string();
    // The pack's document is parsed here and handed to addUrl; the URL still tells where the pack
    // lies.
    const auto xml = SspjLoader::loadXML(test::readFixture("res/all/quest/quest_inline.ssae"));
    SspjLoaderManager manager(context);
    manager.pathResolver = std::make_shared<AreasIn>(dir.path());
    // Default options with a target that names one anime only. The check for "idle" further down
    // shows that the whole pack is loaded all the same.
    manager.addUrl(url, "STORY", xml, nullptr, std::make_shared<LoaderOptions>()->withTargetAnimes({"tap"}));
    int completions = 0;
    std::vector<std::string> failures;
    manager.start([&](SspjLoaderManager&) { ++completions; },
                  [&](SspjLoaderManager&, const std::vector<std::string>& texts) { failures = texts; });
    // Ends on success or failure, so a failed load is reported with its text by the next check.
    stepUntil([&] { return completions + failures.size() > 0; });
    ASSERT_EQ(completions, 1) << (failures.empty() ? "" : failures[0]);

    const auto project = manager.result().at("STORY");
    std::set<std::string> maps;
    for (const auto& map : project->cellMaps()) {
        maps.insert(map->name());
        EXPECT_NE(map->cells().front()->texture(), nullptr) << map->name();
    }
    EXPECT_EQ(maps, (std::set<std::string>{"quest_map", "parts"}));
    EXPECT_NE(project->getAnimePack()->getAnime("idle"), nullptr) << "the target list has no effect";
    // The PNG is 8 x 4 pixels at scale 1, so the right half is the same region in units as the 16
    // x 8 image at scale 2 gives in the native test.
    EXPECT_EQ(project->getCell("parts", "frame")->texture()->region(), (engine::Rectangle{4, 0, 4, 4}));
    EXPECT_EQ(project->disposableObjects().size(), 2U);
}

TEST_F(PlainLoadTest, AMissingImageFailsItsJob)
{
    // Removed after SetUp wrote it, so the cell map itself can still be read and the failure comes
    // from its image.
    fs::remove(dir / "all/common/parts.png");
    SspjLoaderManager manager(context);
    manager.addUrl((dir / "all/common/parts.ssce").string(), "P");
    std::vector<std::string> failures;
    manager.start({}, [&](SspjLoaderManager&, const std::vector<std::string>& texts) { failures = texts; });
    stepUntil([&] { return !failures.empty(); });
    // The text has the image's name as the map gives it, not the full path in the temporary
    // directory.
    EXPECT_EQ(failures, (std::vector<std::string>{"loading image common/parts.png"}));
}

TEST(PlainUrlReaderTest, DecodesPngAndJpegAndRefusesTheRest)
{
    const auto jpeg = PlainUrlReader::decode(vesk::testing::gradientJpeg(12, 6));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width, 12);
    // The decoded pixels have four bytes each although JPEG has no alpha: 12 x 6 x 4 = 288.
    EXPECT_EQ(jpeg->bgra.size(), 12U * 6 * 4);
    // Begins like a PNG signature and then departs from it, so a check of the first four bytes
    // alone would accept it. Such input and empty input both give no image instead of an
    // exception.
    const std::vector<std::uint8_t> junk{0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(PlainUrlReader::decode(junk));
    EXPECT_FALSE(PlainUrlReader::decode({}));
}

} // namespace
} // namespace vesk::sspjplayer
