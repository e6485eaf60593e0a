/*
 * Writes a bundle from the fixture description, loads it through the engine and checks pixels of
 * the rendered stage. SetUp produces the files, load converts them at a chosen scale, and snapshot
 * draws the stage with the shared GL context. Clips have to be on the stage before a snapshot, and
 * stage time moves only when a test advances it.
 */
#include "content/timeline/BundleWriter.hpp"

#include "engine/display/PngFile.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/timeline/BundleConverter.hpp"
#include "engine/timeline/MovieClip.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include "engine/display/GlTestContext.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace vesk::content {
namespace {

using engine::Pixels;
using engine::testing::pixelAt;

// The loading bundle as the content tool writes it, played headless.
class BundlePlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream in(std::filesystem::path(VESK_FIXTURES) / "timeline" / "loading-description.json");
        std::stringstream text;
        text << in.rdbuf();
        file = BundleWriter::write(BundleDescription::parse(text.str()), dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The bundle is fetched after one step of zero length, and the tests rely on that step being
    // enough to finish the conversion. The scale selects the atlas; stage coordinates stay the
    // same.
    std::shared_ptr<engine::TimelineBundle> load(double scale)
    {
        engine::BundleConverter converter(engine::BundleConverter::defaultLookup(*gl.renderer));
        converter.convert(file, scale, scale);
        converter.advanceTime(0);
        return converter.bundle();
    }

    // Also leaves the picture as a PNG in the temporary folder, outside dir, so TearDown does not
    // remove it.
    Pixels snapshot(const std::string& name)
    {
        Pixels picture = gl.renderer->snapshotStage(*stage);
        engine::PngFile::write(std::filesystem::temp_directory_path() / name, picture);
        return picture;
    }

    // The process id keeps test processes running at the same time out of each other's folder.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vesk-play-" + std::to_string(::getpid()));
    std::filesystem::path file;
    engine::testing::GlTestContext gl{200, 120};
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(200, 120);
};

TEST_F(BundlePlaybackTest, ANamedSequenceMovesTheChildrenFrameByFrame)
{
    const auto bundle = load(1);
    ASSERT_NE(bundle, nullptr);
    // This background has colour only in its lowest byte, so channel 0 stays near zero wherever
    // the dot is not drawn.
    stage->setColor(0x000040);
    const auto clip = bundle->createClip("loading", "NowLoading");
    clip->setPosition(100, 60);
    stage->addChild(clip);
    clip->playSequence("total");

    const Pixels first = snapshot("timeline-frame1.png");
    EXPECT_EQ(pixelAt(first, 60, 60)[0], 255); // the dot's centre at x - 40
    EXPECT_LT(pixelAt(first, 140, 60)[0], 10); // nothing yet where it will end
    // Playback starts on frame 1 and each step of 0.1 moves one frame, so nine steps reach frame
    // 10.
    for (int i = 0; i < 9; ++i) {
        stage->advanceTime(0.1);
    }
    ASSERT_EQ(clip->currentFrame(), 10);
    const Pixels last = snapshot("timeline-frame10.png");
    EXPECT_LT(pixelAt(last, 60, 60)[0], 10);
    EXPECT_NEAR(pixelAt(last, 140, 60)[0], 128, 3); // at x + 40, half transparent
    stage->advanceTime(0.1);
    EXPECT_EQ(clip->currentFrame(), 10); // a one-shot sequence stops at its end
}

TEST_F(BundlePlaybackTest, ANestedClipIsFoundByNameAndGoesToALabel)
{
    const auto bundle = load(2);
    ASSERT_NE(bundle, nullptr);
    const auto clip = bundle->createClip("loading", "NowLoading");
    clip->setPosition(100, 60);
    stage->addChild(clip);
    const auto digit = clip->childClip("digit1_mc");
    ASSERT_NE(digit, nullptr);
    EXPECT_EQ(digit->linkage(), "Digit");
    // The point lies 40 below the clip's origin at y 60, which the short bar of the first frame
    // does not reach.
    EXPECT_EQ(pixelAt(snapshot("timeline-number0.png"), 104, 100)[0], 0); // only a thin bar at the top
    // No time is advanced between the two snapshots, so the jump to the label must change the
    // picture by itself.
    digit->gotoAndStop("number9");
    const Pixels nine = snapshot("timeline-number9.png");
    EXPECT_EQ(pixelAt(nine, 104, 100)[0], 255); // the bar at full height, from the 2x atlas
    EXPECT_NEAR(pixelAt(nine, 104, 100)[1], 128, 2);
    EXPECT_EQ(bundle->regionTexture("dot")->scale(), 2);
}

} // namespace
} // namespace vesk::content
