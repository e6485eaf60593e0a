/*
 * Checks sound decoding and playback through the SDL mixer. A SoundDecoder turns WAV, MP3 or Ogg
 * input into a Sound, MixerBackend::play puts it on a free channel, and the returned SoundChannel
 * controls that voice. The tests read the mixer's own volume for a voice to see that changes
 * arrive there. The device tests stay outside the fixture because they depend on when the backend
 * opens and closes the audio device.
 */
#include "engine/sound/MixerBackend.hpp"

#include "engine/app/Error.hpp"
#include "engine/sound/SoundChannel.hpp"
#include "engine/sound/SoundDecoder.hpp"
#include "engine/sound/WavBytes.hpp"
#include "engine/video/TestVideo.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace vesk::engine {
namespace {

// Runs on SDL's dummy audio driver (the test environment sets SDL_AUDIODRIVER=dummy).
class MixerBackendTest : public ::testing::Test {
protected:
    SoundDecoder decoder;
    // Three channels, so that a test can use them all up with a few sounds.
    std::shared_ptr<MixerBackend> backend = std::make_shared<MixerBackend>(3);
    // Initialised with decoder, which therefore has to be declared above it. At 5000 ms it does
    // not run out while a test looks at it.
    std::shared_ptr<const Sound> longSound = decoder.decode(test::wavBytes(5000), "long");
};

TEST_F(MixerBackendTest, DecodesWavToTheMixerFormat)
{
    EXPECT_EQ(longSound->name(), "long");
    EXPECT_NEAR(longSound->length(), 5000, 0.1);
    // A 22050 Hz file is resampled: same length.
    EXPECT_NEAR(decoder.decode(test::wavBytes(1000, 22050), "low")->length(), 1000, 1);
}

TEST_F(MixerBackendTest, DecodesMp3AndOggFiles)
{
    const auto dir = std::filesystem::temp_directory_path();
    for (const char* kind : {"mp3", "ogg"}) {
        // The process id keeps test processes that run at the same time from sharing a file in the
        // common temporary directory.
        const auto path = dir / ("vesk-tone-" + std::to_string(::getpid()) + "." + kind);
        test::writeTestAudio(path, kind, 1500);
        const auto sound = decoder.decodeFile(path);
        // Removed before the checks: the decoded sound no longer needs the file, and a failed
        // check leaves nothing behind.
        std::filesystem::remove(path);
        EXPECT_EQ(sound->name(), path.stem().string());
        // These formats are lossy and may pad the ends, so the length gets 100 ms of room where
        // WAV needs 1 at most.
        EXPECT_NEAR(sound->length(), 1500, 100) << kind;
    }
}

TEST_F(MixerBackendTest, RejectsBytesThatAreNoSound)
{
    // Starts like a WAV file but ends inside the header, so recognising the first four bytes is
    // not enough to accept it.
    const std::vector<std::uint8_t> junk{'R', 'I', 'F', 'F', 1, 2, 3};
    EXPECT_THROW(static_cast<void>(decoder.decode(junk, "junk")), Error);
    EXPECT_THROW(static_cast<void>(decoder.decode({}, "empty")), Error);
    EXPECT_THROW(static_cast<void>(decoder.decodeFile("/nonexistent/x.mp3")), Error);
}

TEST_F(MixerBackendTest, PlaysAtTheGivenVolumeAndFollowsChanges)
{
    auto channel = backend->play(longSound, 0, 1, SoundTransform{0.5});
    ASSERT_TRUE(channel);
    EXPECT_TRUE(channel->playing());
    // The mixer's scale ends at 128, so 0.5 gives 64 and 0.25 gives 32.
    EXPECT_EQ(backend->mixerVolume(channel->voice()), 64);
    channel->setSoundTransform(SoundTransform{0.25});
    EXPECT_EQ(backend->mixerVolume(channel->voice()), 32);
    const double position = channel->position();
    EXPECT_GE(position, 0);
    EXPECT_LT(position, 5000);
    channel->stop();
    EXPECT_FALSE(channel->playing());
    // A stopped voice has no volume at all, which differs from a volume of 0.
    EXPECT_FALSE(backend->mixerVolume(channel->voice()).has_value());
}

TEST_F(MixerBackendTest, SeveralChannelsAtOnceThenNoChannel)
{
    auto first = backend->play(longSound, 0, 2147483647);
    auto second = backend->play(longSound, 2500, 2147483647, SoundTransform{0.1});
    auto third = backend->play(longSound);
    ASSERT_TRUE(first && second && third);
    EXPECT_TRUE(first->playing() && second->playing() && third->playing());
    // The second sound was started 2500 ms in, and its position counts from the start of the
    // sound, not from the call.
    EXPECT_GE(second->position(), 2500);
    // With all three channels busy play returns null; it neither throws nor cuts off a sound that
    // is playing.
    EXPECT_EQ(backend->play(longSound), nullptr);
    third->stop();
    auto fourth = backend->play(longSound);
    ASSERT_TRUE(fourth);
    // The freed channel now plays a new voice; the stopped channel does not reach it.
    third->setSoundTransform(SoundTransform{0.0});
    EXPECT_EQ(backend->mixerVolume(fourth->voice()), 128);
}

TEST(MixerBackendDeviceTest, TheAudioDeviceOpensWithTheFirstSoundPlayed)
{
    // The check means something only while audio is still closed, so a backend left over from an
    // earlier test would stop it here.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0U);
    {
        // The inner scope destroys the channel, the sound and the backend before the last check,
        // which expects the device to be closed again.
        MixerBackend backend(2);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0U) << "made without a sound";
        const auto sound = std::make_shared<const Sound>("tone", std::vector<std::int16_t>(4410 * 2, 1000));
        const auto channel = backend.play(sound);
        ASSERT_TRUE(channel);
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0U);
        EXPECT_EQ(backend.mixerVolume(channel->voice()), 128);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0U) << "closed with the backend";
}

// ALSA with a device that is not there, as on a machine without a sound card: the backend plays
// on silently, and standard error has one line about it, none of ALSA's own.
TEST(MixerBackendDeviceTest, WithoutASoundDeviceTheSoundIsSilentWithOneLine)
{
    // Copied into a string because the pointer from SDL_getenv need not stay valid once the
    // variable is removed.
    const std::string driver = SDL_getenv("SDL_AUDIODRIVER") ? SDL_getenv("SDL_AUDIODRIVER") : "";
    ::unsetenv("SDL_AUDIODRIVER");
    ::setenv("AUDIODEV", "vesk_no_such_device", 1);
    // SDL lets an environment variable win over a hint of normal priority, so the variable has to
    // be unset before this has an effect.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "alsa");
    std::string errors;
    {
        // Making the backend opens no device; the first play does, so the capture needs to
        // surround only that call.
        MixerBackend backend(1);
        const auto sound = std::make_shared<const Sound>("tone", std::vector<std::int16_t>(4410 * 2, 1000));
        ::testing::internal::CaptureStderr();
        const auto channel = backend.play(sound);
        errors = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(channel) << "plays on, silent";
    }
    ::unsetenv("AUDIODEV");
    // The environment belongs to the whole process, so the driver is put back for the tests that
    // follow.
    if (!driver.empty()) {
        ::setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    }
    // Counting line ends catches additional messages from ALSA, and the check of start and end
    // leaves the reason in brackets free, as its words depend on the system.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_TRUE(errors.starts_with("No sound device (") && errors.ends_with("): the sound is silent\n"))
        << errors;
}

} // namespace
} // namespace vesk::engine
