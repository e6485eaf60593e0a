/*
 * Checks that Video plays at the sound-effect volume, doubles it on Android up to a ceiling of
 * 1.0, and reports its end a single time. Each test builds a Video through make(), which puts it
 * on the stage and counts its END events, then drives it with play(), which moves the stage clock
 * by hand. The volume comes from the shared SoundManager, so the fixture installs a setting before
 * a test and clears it afterwards.
 */
#include "vesk/common/display/Video.hpp"

#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/utils/DeviceUtil.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Stage.hpp"
#include "engine/sound/RecordingBackend.hpp"
#include "engine/video/TestVideo.hpp"
#include "engine/video/VideoStream.hpp"
#include "engine/video/VideoView.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace vesk::common {
namespace {

class VideoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test programs that run at the same time from sharing, and deleting,
        // one folder.
        dir_ = std::filesystem::temp_directory_path() / ("vesk-video-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        engine::test::writeTestVideo(dir_ / "draw.mp4", {.frames = 6, .fps = 10});
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

    VideoTest()
    {
        auto setting = std::make_shared<model::Setting>();
        setting->seVolume = 0.7;
        SoundManager::instance().setSetting(setting);
    }
    ~VideoTest() override { SoundManager::instance().setSetting(nullptr); }

    std::shared_ptr<Video> make(const std::string& name, int osType)
    {
        auto video = std::make_shared<Video>(
            (dir_ / name).string(), Video::Context{gl.renderer.get(), audio, osType,
                                                   [this](const std::string& line) { log.push_back(line); }});
        stage->addChild(video);
        ends.push_back(0);
        // The counter's index is fixed after push_back. A reference into the vector could dangle
        // once a later make() lets it grow.
        handles.push_back(video->addEventListener(
            Video::END, [this, at = ends.size() - 1](engine::Event&) { ++ends[at]; }));
        return video;
    }
    void play(Video& video, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            video.view()->stream().waitForDecoder();
            stage->advanceTime(1.0 / 30);
        }
    }

    engine::testing::GlTestContext gl{64, 48};
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(64, 48);
    std::shared_ptr<engine::RecordingBackend> audio = std::make_shared<engine::RecordingBackend>();
    std::vector<std::string> log;
    std::vector<int> ends;
    std::vector<engine::ListenerHandle> handles;
    static inline std::filesystem::path dir_;
};

TEST_F(VideoTest, PlaysAtTheEffectsVolumeDoubledOnAndroidAndEndsOnce)
{
    struct Case {
        int osType;
        double volume;
    };
    // With seVolume at 0.7, Android gets 1.4 cut down to 1.0, while iOS keeps 0.7.
    for (const auto& c : {Case{utils::DeviceUtil::ANDROID, 1.0}, Case{utils::DeviceUtil::IOS, 0.7}}) {
        audio->clearLog();
        auto video = make("draw.mp4", c.osType);
        // 45 steps of 1/30 s are 1.5 s, well past the 0.6 s of six frames at 10 fps.
        play(*video, 45);
        ASSERT_FALSE(audio->log().empty());
        EXPECT_DOUBLE_EQ(audio->log().front().volume, c.volume) << c.osType;
        EXPECT_EQ(ends.back(), 1);
        play(*video, 10);
        EXPECT_EQ(ends.back(), 1);
        video->removeFromParent(true);
    }
    EXPECT_DOUBLE_EQ(Video::volumeFor(0.2, utils::DeviceUtil::ANDROID), 0.4);
    EXPECT_DOUBLE_EQ(Video::volumeFor(0.6, utils::DeviceUtil::ANDROID), 1.0);
    EXPECT_TRUE(log.empty());
}

TEST_F(VideoTest, AMissingOrBrokenFileNeverEnds)
{
    {
        std::ofstream(dir_ / "broken.mp4") << "not a video at all";
    }
    for (const char* name : {"gone.mp4", "broken.mp4"}) {
        auto video = make(name, utils::DeviceUtil::UNKNOWN);
        // 20 steps are about 0.67 s, longer than the good clip lasts, so a wrongly sent END would
        // have had time to arrive.
        play(*video, 20);
        EXPECT_EQ(ends.back(), 0) << name;
        video->dispose();
    }
    ASSERT_EQ(log.size(), 2U);
    EXPECT_EQ(log[0], "Unable to locate video: " + (dir_ / "gone.mp4").string());
}

} // namespace
} // namespace vesk::common
