/*
 * Shows a VideoView on a stage with a real GL renderer and checks the picture, events, sound and
 * log line. Time reaches the view through the stage: frame() lets the decoder catch up and then
 * advances the stage by 1/30 s. The picture is read back from a rendered snapshot, while sound
 * goes to a RecordingBackend that can be asked for its active voices.
 */
#include "engine/video/VideoView.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/Stage.hpp"
#include "engine/sound/RecordingBackend.hpp"
#include "engine/sound/SoundChannel.hpp"
#include "engine/video/TestVideo.hpp"
#include "engine/video/VideoStream.hpp"

#include "engine/display/GlTestContext.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

namespace vesk::engine {
namespace {

class VideoViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = std::filesystem::temp_directory_path() / ("vesk-view-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        test::writeTestVideo(dir_ / "ten.mp4");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

    // Declared first and so destroyed last: the views on the stage are made with its renderer.
    testing::GlTestContext gl{64, 48};
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(64, 48);
    std::shared_ptr<RecordingBackend> audio = std::make_shared<RecordingBackend>();
    std::vector<std::string> log;
    static inline std::filesystem::path dir_;

    std::shared_ptr<VideoView> make(const std::string& name)
    {
        // The options are the sound backend, the volume and the receiver of log lines, which
        // collects them in the fixture.
        auto view = std::make_shared<VideoView>(
            *gl.renderer, dir_ / name,
            VideoView::Options{audio, 0.4, [this](const std::string& line) { log.push_back(line); }});
        stage->addChild(view);
        return view;
    }

    void frame(VideoView& view)
    {
        view.stream().waitForDecoder();
        stage->advanceTime(1.0 / 30);
    }

    int grey()
    {
        const Pixels picture = gl.renderer->snapshotStage(*stage);
        // One channel is enough, as the test pictures are grey.
        return testing::pixelAt(picture, 20, 20)[0];
    }
};

TEST_F(VideoViewTest, PlaysIntoATextureWithTheClockAndEndsOnce)
{
    auto view = make("ten.mp4");
    int ready = 0;
    int ends = 0;
    auto onReady = view->addEventListener(VideoView::TEXTURE_READY, [&](Event&) { ++ready; });
    auto onEnd = view->addEventListener(VideoView::END, [&](Event&) { ++ends; });
    EXPECT_EQ(view->numChildren(), 0U);
    // The view has no child until its first picture arrives; this step creates it and fires
    // TEXTURE_READY.
    frame(*view);
    ASSERT_EQ(ready, 1);
    ASSERT_EQ(view->numChildren(), 1U);
    EXPECT_NEAR(grey(), test::testVideoGrey(0), 10);
    // The audio track starts with the first frame, at the given volume.
    ASSERT_EQ(audio->activeVoices().size(), 1U);
    EXPECT_DOUBLE_EQ(audio->activeVoices()[0].volume, 0.4);

    for (int i = 0; i < 15; ++i) { // half a second at 30 frames per second
        frame(*view);
    }
    // With the first step above, the stage has advanced 16 steps or 0.53 s, which lies within
    // frame 5 (0.5 to 0.6 s).
    EXPECT_NEAR(grey(), test::testVideoGrey(5), 10);
    // Two more seconds run well past the end of the one-second video, so a second END event would
    // be counted.
    for (int i = 0; i < 60; ++i) {
        frame(*view);
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ready, 1);
    EXPECT_NEAR(grey(), test::testVideoGrey(9), 10); // the last frame stays
    EXPECT_TRUE(log.empty());

    view->dispose();
    EXPECT_TRUE(audio->activeVoices().empty());
}

TEST_F(VideoViewTest, AMissingFileLogsOneLineAndNeverEnds)
{
    auto view = make("missing.mp4");
    int ends = 0;
    auto onEnd = view->addEventListener(VideoView::END, [&](Event&) { ++ends; });
    // The missing file is met on ten steps in a row, yet must be logged once.
    for (int i = 0; i < 10; ++i) {
        frame(*view);
    }
    ASSERT_EQ(log.size(), 1U);
    EXPECT_EQ(log[0], "Unable to locate video: " + (dir_ / "missing.mp4").string());
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(view->numChildren(), 0U);
    EXPECT_TRUE(audio->log().empty());
}

} // namespace
} // namespace vesk::engine
