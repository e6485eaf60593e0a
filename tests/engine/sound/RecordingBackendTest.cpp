/*
 * Drives a RecordingBackend by hand and checks what it logs and how its channels move. No sound
 * device or real clock is needed: play starts a channel, advance moves simulated time by the given
 * milliseconds, and log, position and activeVoices report the outcome. The tests build silent
 * sounds of known length, so run ends can be worked out to the millisecond.
 */
#include "engine/sound/RecordingBackend.hpp"

#include "engine/sound/SoundChannel.hpp"

#include <gtest/gtest.h>

namespace vesk::engine {
namespace {

// The size is counted in samples, two per frame for stereo at 44100 Hz. For 500 ms that is 44100 *
// 500 / 1000 = 22050 frames, doubled to 44100 samples. The cast comes first so that the product is
// computed in size_t rather than int.
std::shared_ptr<const Sound> silence(const std::string& name, int ms)
{
    return std::make_shared<const Sound>(
        name, std::vector<std::int16_t>(static_cast<std::size_t>(44100) * ms / 1000 * 2));
}

using Kind = RecordingBackend::Kind;

TEST(RecordingBackendTest, RecordsPlayVolumeChangeAndStop)
{
    auto backend = std::make_shared<RecordingBackend>();
    auto channel = backend->play(silence("se_001", 500), 0, 1, SoundTransform{0.2});
    ASSERT_TRUE(channel);
    channel->setSoundTransform(SoundTransform{0.6});
    backend->advance(100);
    channel->stop();

    const auto& log = backend->log();
    ASSERT_EQ(log.size(), 3U);
    EXPECT_EQ(log[0].kind, Kind::Play);
    EXPECT_EQ(log[0].sound, "se_001");
    EXPECT_DOUBLE_EQ(log[0].volume, 0.2);
    EXPECT_EQ(log[1].kind, Kind::Volume);
    EXPECT_DOUBLE_EQ(log[1].volume, 0.6);
    EXPECT_EQ(log[2].kind, Kind::Stop);
    EXPECT_DOUBLE_EQ(log[2].timeMs, 100);
    EXPECT_FALSE(channel->playing());
    EXPECT_NEAR(channel->position(), 100, 0.1);
    channel->setSoundTransform(SoundTransform{1.0}); // after the stop: not recorded
    EXPECT_EQ(backend->log().size(), 3U);
}

TEST(RecordingBackendTest, EveryRepeatRestartsAtTheStartPosition)
{
    auto backend = std::make_shared<RecordingBackend>();
    // Starting at 400 ms leaves 600 ms per run, so three runs last 1800 ms. The advances below add
    // up to 500 + 200 + 1099 = 1799 ms, and the final 2 ms cross the end.
    auto channel = backend->play(silence("m_015", 1000), 400, 3);
    ASSERT_TRUE(channel);
    EXPECT_NEAR(channel->position(), 400, 0.1);
    backend->advance(500);
    EXPECT_NEAR(channel->position(), 900, 0.1);
    backend->advance(200); // 700 ms in: the second run is 100 ms past the start position
    EXPECT_NEAR(channel->position(), 500, 0.1);
    backend->advance(1099); // just before the third run ends
    EXPECT_TRUE(channel->playing());
    backend->advance(2);
    EXPECT_FALSE(channel->playing());
    EXPECT_EQ(backend->log().back().kind, Kind::End);
    EXPECT_NEAR(channel->position(), 1000, 0.1);
}

TEST(RecordingBackendTest, NoChannelWhenNoneIsFree)
{
    // The constructor argument limits the backend to two channels sounding at once.
    auto backend = std::make_shared<RecordingBackend>(2);
    auto a = backend->play(silence("a", 100));
    auto b = backend->play(silence("b", 200));
    EXPECT_TRUE(a && b);
    EXPECT_EQ(backend->play(silence("c", 100)), nullptr);
    backend->advance(150); // "a" has ended and frees its channel
    EXPECT_NE(backend->play(silence("c", 100)), nullptr);
}

TEST(RecordingBackendTest, StartPastTheEndEndsAtOnce)
{
    auto backend = std::make_shared<RecordingBackend>();
    auto channel = backend->play(silence("a", 100), 5000, 2);
    ASSERT_TRUE(channel);
    EXPECT_FALSE(channel->playing());
    EXPECT_NEAR(channel->position(), 100, 0.1);
}

// A cross-fade: two music channels sound together while a per-frame ramp moves their volumes.
TEST(RecordingBackendTest, TwoMusicChannelsUnderAClockDrivenRamp)
{
    auto backend = std::make_shared<RecordingBackend>();
    // Both sounds last 10 s and the ramp takes 90 * 1000 / 30 = 3000 ms, so neither reaches a
    // repeat and the position at the end is simply the elapsed time.
    auto oldMusic = backend->play(silence("m_001", 10000), 0, 2147483647, SoundTransform{0.5});
    auto newMusic = backend->play(silence("m_002", 10000), 0, 2147483647, SoundTransform{0.0});
    const double frame = 1000.0 / 30;
    for (int i = 1; i <= 90; ++i) {
        backend->advance(frame);
        const double t = i / 90.0;
        oldMusic->setSoundTransform(SoundTransform{0.5 * (1 - t)});
        newMusic->setSoundTransform(SoundTransform{0.5 * t});
        // The voices are listed in the order they were started, which the indexes below rely on.
        const auto voices = backend->activeVoices();
        ASSERT_EQ(voices.size(), 2U) << "frame " << i;
        EXPECT_NEAR(voices[0].volume, 0.5 * (1 - t), 1e-9);
        EXPECT_NEAR(voices[1].volume, 0.5 * t, 1e-9);
    }
    oldMusic->stop();
    ASSERT_EQ(backend->activeVoices().size(), 1U);
    EXPECT_EQ(backend->activeVoices()[0].sound, "m_002");
    EXPECT_NEAR(newMusic->position(), 3000, 0.5);
}

} // namespace
} // namespace vesk::engine
