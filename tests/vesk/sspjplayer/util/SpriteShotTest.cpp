/*
 * Writes a tiny animation to a temporary directory, has one frame of it rendered to a PNG and
 * reads single pixels back. The same picture is tried from plain files and from their compressed
 * forms. The last test covers the command line parsing and the messages for bad arguments, a frame
 * out of range and an unknown animation.
 */
#include "vesk/sspjplayer/util/SpriteShot.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/PngFile.hpp"
#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"
#include "support/SspjTestXml.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace vesk::sspjplayer {
namespace {

// A 40 x 20 canvas with a 10 x 10 red square whose centre moves from x -10 to 10 over frames 0 to 2.
constexpr const char* PACK = R"(<SpriteAnimePack><name>shot</name><Model><partList>
<value><name>sq</name><arrayIndex>0</arrayIndex><parentIndex>-1</parentIndex><type>normal</type><show>1</show><inheritType>self</inheritType><ineheritRates><ALPH>0</ALPH><HIDE>0</HIDE></ineheritRates><alphaBlendType>mix</alphaBlendType></value>
</partList></Model><animeList><anime><name>move</name>
<settings><fps>30</fps><frameCount>3</frameCount><sortMode>prio</sortMode><canvasSize>40 20</canvasSize><pivot>0 0</pivot></settings>
<labels></labels><partAnimes><partAnime><partName>sq</partName><attributes>
<attribute tag="CELL"><key time="0"><value><mapId>0</mapId><name>sq</name></value></key></attribute>
<attribute tag="POSX"><key time="0" ipType="linear"><value>-10</value></key><key time="2"><value>10</value></key></attribute>
<attribute tag="HIDE"><key time="0"><value>0</value></key></attribute>
</attributes></partAnime></partAnimes></anime></animeList>
<cellmapNames><value>cells.ssce</value></cellmapNames></SpriteAnimePack>)";

// The single cell covers the whole 10 x 10 picture, and its pivot of 0 0 is the centre: placed at
// canvas x 10, it spans 5 to 15.
constexpr const char* CELLS = R"(<SpriteCellMap><name>cells</name><imagePath>cells.png</imagePath><cells>
<cell><name>sq</name><pos>0 0</pos><size>10 10</size><pivot>0 0</pivot></cell></cells></SpriteCellMap>)";

class SpriteShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.path());
        // Each stream is a temporary that closes at the end of its statement, so the text is on
        // disk before anything reads it.
        std::ofstream(dir / "shot.ssae") << PACK;
        std::ofstream(dir / "cells.ssce") << CELLS;
        engine::Pixels red{10, 10, {}};
        // One hundred pixels of four bytes fill the 10 x 10 picture, in red, green, blue, alpha
        // order.
        for (int i = 0; i < 100; ++i) {
            red.rgba.insert(red.rgba.end(), {255, 0, 0, 255});
        }
        engine::PngFile::write(dir / "cells.png", red);
    }

    // Rows are packed without padding, four bytes a pixel with red first. In a picture 40 wide,
    // pixel 30, 10 starts at byte (400 + 30) * 4 = 1720.
    static std::uint8_t redAt(const engine::Pixels& p, int x, int y)
    {
        return p.rgba[static_cast<std::size_t>((y * p.width + x) * 4)];
    }

    vesk::testing::TempDirectory dir{"vesk-sprite-shot"};
};

TEST_F(SpriteShotTest, WritesTheAskedFrameOfTheCanvas)
{
    // The first and last frames put the square on opposite sides of the canvas. Checking both
    // places each time shows that it moved and left nothing behind.
    for (const int frame : {0, 2}) {
        const auto out = dir / ("frame" + std::to_string(frame) + ".png");
        SpriteShot::write({(dir / "shot.ssae").string(), "", "move", frame, out.string()});
        const engine::Pixels pixels = engine::PngFile::read(out);
        ASSERT_EQ(pixels.width, 40);
        ASSERT_EQ(pixels.height, 20);
        // The square spans x 5..15 on frame 0 and 25..35 on frame 2.
        EXPECT_EQ(redAt(pixels, 10, 10), frame == 0 ? 255 : 0) << frame;
        EXPECT_EQ(redAt(pixels, 30, 10), frame == 2 ? 255 : 0) << frame;
    }
}

TEST_F(SpriteShotTest, ReadsTheZFormWithRqzPictures)
{
    // Packs a text into a container and writes it in binary mode, as newline translation would
    // damage the compressed bytes.
    const auto z = [&](const std::string& name, const std::string& text) {
        const auto bytes = native::ZContainer::write(
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    z("shot.ssaez", PACK);
    z("cells.sscez", CELLS);
    std::vector<std::uint8_t> red;
    for (int i = 0; i < 100; ++i) {
        // Red again, but in blue, green, red, alpha order, unlike the PNG data in SetUp().
        red.insert(red.end(), {0, 0, 255, 255});
    }
    const auto rqz = native::RqzContainer::write(red, 10, 10, 1);
    std::ofstream(dir / "cells.rqz", std::ios::binary)
        .write(reinterpret_cast<const char*>(rqz.data()), static_cast<std::streamsize>(rqz.size()));
    const auto out = dir / "z.png";
    SpriteShot::write({(dir / "shot.ssaez").string(), "", "move", 2, out.string()});
    const engine::Pixels pixels = engine::PngFile::read(out);
    EXPECT_EQ(redAt(pixels, 30, 10), 255);
    EXPECT_EQ(redAt(pixels, 10, 10), 0);
}

TEST_F(SpriteShotTest, ArgumentsAndFailures)
{
    // Without --sprite the result is empty instead of an error, so a caller can tell that no
    // picture was asked for.
    EXPECT_FALSE(SpriteShot::parse({"--frames", "3"}));
    const auto parsed =
        SpriteShot::parse({"--sprite", "a.sspj", "--anime", "idle", "--frame", "4", "--screenshot", "o.png"});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->file, "a.sspj");
    EXPECT_EQ(parsed->anime, "idle");
    EXPECT_EQ(parsed->frame, 4);
    EXPECT_EQ(parsed->screenshot, "o.png");
    const auto failure = [](const std::vector<std::string>& args) {
        return test::messageOf<engine::Error>([&] { (void)SpriteShot::parse(args); });
    };
    // Once --sprite is given, the output file is required, and leaving it out is an error.
    EXPECT_EQ(failure({"--sprite", "a.sspj"}), "--sprite needs a file and --screenshot OUT.png");
    EXPECT_EQ(failure({"--sprite", "a", "--screenshot", "o", "--frame", "x"}),
              "--frame needs a frame number, not 'x'");
    // An option at the end of the list has no value to take, which is reported before the missing
    // --screenshot.
    EXPECT_EQ(failure({"--sprite"}), "--sprite needs a value");

    // Runs the real write and returns only the error message, so each case needs just an animation
    // name and a frame.
    const auto written = [&](const std::string& anime, int frame) {
        return test::messageOf<engine::Error>([&] {
            SpriteShot::write({(dir / "shot.ssae").string(), "", anime, frame, (dir / "o.png").string()});
        });
    };
    // Frames count from 0, so an animation of three frames ends at 2 and 3 is the first one
    // refused.
    EXPECT_EQ(written("move", 3), "Frame 3 is past the last frame 2 of move");
    EXPECT_EQ(written("jump", 0), "Anime not found: jump");
}

} // namespace
} // namespace vesk::sspjplayer
