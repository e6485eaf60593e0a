/*
 * Plays generated files through a VideoStream and checks its frames, sound, status and errors. The
 * stream decodes apart from its caller, so the tests call waitForDecoder() before they advance the
 * clock; the outcome then depends on the clock and not on the machine's speed. Frames are
 * recognised by their grey level, which rises with the frame number. The last tests swap the names
 * of the FFmpeg libraries to see how a failed load is reported.
 */
#include "engine/video/VideoStream.hpp"

#include "engine/app/Error.hpp"
#include "engine/video/TestVideo.hpp"
#include "engine/video/detail/VideoLibrary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <fstream>

namespace vesk::engine {
namespace {

class VideoStreamTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = std::filesystem::temp_directory_path() / ("vesk-video-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        test::writeTestVideo(dir_ / "ten.mp4");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

    // Steps the clock one frame of 1/30 s, after letting the decoder catch up.
    static const VideoFrame* step(VideoStream& stream)
    {
        stream.waitForDecoder();
        return stream.advanceTime(1.0 / 30);
    }

    // Reads the first byte of the pixel at (10, 10), at four bytes a pixel. In a grey picture one
    // colour channel stands for all three.
    static int grey(const VideoFrame& frame) { return frame.pixels[(frame.width * 10 + 10) * 4]; }

    static inline std::filesystem::path dir_;
};

TEST_F(VideoStreamTest, FramesAdvanceWithTheClockUntilTheEnd)
{
    VideoStream stream(dir_ / "ten.mp4");
    stream.waitForDecoder();
    // A zero step fetches the first picture without moving the clock.
    const VideoFrame* first = stream.advanceTime(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 64);
    EXPECT_EQ(first->height, 48);
    EXPECT_NEAR(grey(*first), test::testVideoGrey(0), 8);
    EXPECT_EQ(stream.status(), VideoStream::Status::Playing);

    // Starts with 0 because frame 0 was already taken above.
    std::vector<int> shown{0};
    for (int i = 0; i < 40 && stream.status() == VideoStream::Status::Playing; ++i) {
        // A null pointer means that this step brought no new picture.
        if (const VideoFrame* f = step(stream)) {
            // Turns the frame's time back into its number at 10 fps: 0.3 s is frame 3.
            shown.push_back(static_cast<int>(std::lround(f->time * 10)));
            EXPECT_NEAR(grey(*f), test::testVideoGrey(shown.back()), 8) << "frame " << shown.back();
        }
    }
    // At 10 fps on a 30 fps clock every frame shows once, in order, for three steps.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(stream.status(), VideoStream::Status::Ended);
    // The last frame starts at 0.9 s and lasts 0.1 s. The tolerance is a little more than one
    // clock step of 0.033 s.
    EXPECT_NEAR(stream.time(), 1.0, 0.04);
}

TEST_F(VideoStreamTest, DecodesTheAudioTrackIntoASound)
{
    VideoStream stream(dir_ / "ten.mp4");
    EXPECT_EQ(stream.audio(), nullptr);
    stream.waitForDecoder();
    stream.advanceTime(0);
    const auto audio = stream.audio();
    ASSERT_NE(audio, nullptr);
    // The tone is padded to whole encoder frames: 44 frames of 1024 samples are 45056 samples,
    // about 1022 ms.
    EXPECT_NEAR(audio->length(), 1000, 60);
}

TEST_F(VideoStreamTest, AMissingFileIsNotFound)
{
    VideoStream stream(dir_ / "missing.mp4");
    stream.waitForDecoder();
    EXPECT_EQ(stream.advanceTime(1), nullptr);
    EXPECT_EQ(stream.status(), VideoStream::Status::NotFound);
    EXPECT_FALSE(stream.failure().empty());
}

TEST_F(VideoStreamTest, ABrokenFileFailsAndATruncatedOneShowsWhatItHas)
{
    {
        // The temporary stream is destroyed at the end of this statement, so the text is on disk
        // before the file is opened for playing.
        std::ofstream(dir_ / "junk.mp4") << "not a video at all";
    }
    VideoStream junk(dir_ / "junk.mp4");
    junk.waitForDecoder();
    EXPECT_EQ(junk.status(), VideoStream::Status::Failed);

    const auto size = std::filesystem::file_size(dir_ / "ten.mp4");
    std::filesystem::copy_file(dir_ / "ten.mp4", dir_ / "cut.mp4");
    std::filesystem::resize_file(dir_ / "cut.mp4", size / 2);
    VideoStream cut(dir_ / "cut.mp4");
    int steps = 0;
    // A cut file may either end or fail; what counts is that it settles. If it never does, the
    // last test of the condition leaves steps at 101 and the check below fails.
    while (steps++ < 100 && cut.status() != VideoStream::Status::Ended &&
           cut.status() != VideoStream::Status::Failed) {
        step(cut);
    }
    EXPECT_LT(steps, 100);
}

TEST_F(VideoStreamTest, ClosingWhileTheDecoderWaitsReturnsAtOnce)
{
    test::TestVideoOptions longer;
    longer.frames = 60;
    longer.audio = false;
    test::writeTestVideo(dir_ / "long.mp4", longer);
    // No frame is ever taken from this stream, and it is destroyed when the test ends. A
    // destructor that waited for the decoder to finish all 60 frames would hang here.
    VideoStream stream(dir_ / "long.mp4");
    stream.waitForDecoder();
    EXPECT_EQ(stream.audio(), nullptr);
}

using detail::VideoLibrary;

struct MissingLibraryCase {
    const char* what;
    VideoLibrary::Files files;
    std::string message; // the error's text starts so
};

// Replaces one library name and keeps the installed ones for the rest, so a load error can be
// traced to that name.
VideoLibrary::Files withAvformat(std::string file)
{
    VideoLibrary::Files files = VideoLibrary::Files::installed();
    files.avformat = std::move(file);
    return files;
}

class VideoLibraryTest : public ::testing::TestWithParam<MissingLibraryCase> {};

TEST_P(VideoLibraryTest, AMissingLibraryOrFunctionIsNamed)
{
    try {
        const VideoLibrary library(GetParam().files);
        // Reached only if the constructor did not throw.
        FAIL() << "opened";
    } catch (const Error& e) {
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // The rest of the text may come from the system's loader and differ between machines.
        EXPECT_EQ(std::string(e.what()).rfind(GetParam().message, 0), 0u) << e.what();
    }
}

// The second case names a library that exists but lacks the function: avutil loads, then the
// lookup of avformat_open_input fails. The final lambda makes the test names from the case labels,
// which must therefore be plain alphanumeric words.
INSTANTIATE_TEST_SUITE_P(
    Files, VideoLibraryTest,
    ::testing::Values(MissingLibraryCase{"file", withAvformat("libvesk-no-such-avformat.so"),
                                         "Can't load libvesk-no-such-avformat.so: "},
                      MissingLibraryCase{"function", withAvformat(VideoLibrary::Files::installed().avutil),
                                         "Can't load " + VideoLibrary::Files::installed().avutil +
                                             ": no avformat_open_input"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(VideoStreamTest, WithoutTheLibraryTheStreamFailsAndPlaysOnceItIsBack)
{
    // The override outlives this call and applies to streams made later, so it has to be undone
    // below or it would reach other tests in the process.
    VideoLibrary::useFilesForTests(withAvformat("libvesk-no-such-avformat.so"));
    {
        VideoStream stream(dir_ / "ten.mp4");
        stream.waitForDecoder();
        EXPECT_EQ(stream.advanceTime(0), nullptr);
        EXPECT_EQ(stream.status(), VideoStream::Status::Failed);
        EXPECT_EQ(stream.failure().rfind("Can't load libvesk-no-such-avformat.so: ", 0), 0u)
            << stream.failure();
    }
    // An empty value brings back the installed names. The failed stream is already gone, and the
    // new one shows that the earlier failure was not remembered.
    VideoLibrary::useFilesForTests(std::nullopt);
    VideoStream stream(dir_ / "ten.mp4");
    stream.waitForDecoder();
    EXPECT_NE(stream.advanceTime(0), nullptr);
}

} // namespace
} // namespace vesk::engine
