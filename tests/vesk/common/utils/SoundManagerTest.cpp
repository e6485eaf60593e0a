/*
 * Drives the shared SoundManager and checks what it asks of a sound backend for effects, music and
 * voice. As the manager is a single instance that outlives each test, every setup here clears its
 * stores and setting and installs a backend of its own, and the cleanup takes these away again.
 * Most tests use a recording backend with a simulated clock, and a table of short scripts runs
 * each case in a fresh SoundWorld. The last test plays a decoded MP3 through the mixer backend
 * instead.
 */
#include "vesk/common/utils/SoundManager.hpp"

#include "engine/display/Juggler.hpp"

#include "engine/app/Error.hpp"
#include "engine/sound/MixerBackend.hpp"
#include "engine/sound/RecordingBackend.hpp"
#include "engine/sound/SoundChannel.hpp"
#include "engine/sound/SoundDecoder.hpp"
#include "engine/video/TestVideo.hpp"
#include "vesk/common/FakeSoundStore.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace vesk::common {
namespace {

using engine::RecordingBackend;
using testing::FakeSoundStore;

class SoundManagerTest : public ::testing::Test {
protected:
    // The member initialisers run before this body, so the backend already exists when it is
    // handed over.
    SoundManagerTest() : manager(SoundManager::instance())
    {
        manager.removeAllAssets();
        manager.setSetting(nullptr);
        manager.setBackend(backend);
    }
    ~SoundManagerTest() override
    {
        manager.removeAllAssets();
        manager.setBackend(nullptr);
    }

    [[nodiscard]] std::vector<RecordingBackend::Entry> plays() const { return testing::playsOf(*backend); }

    SoundManager& manager;
    std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
};

TEST_F(SoundManagerTest, PlaysFromTheFirstStoreThatHasTheSoundAtTheCurrentSeVolume)
{
    auto root = std::make_shared<FakeSoundStore>(std::vector<std::string>{"se_001"});
    // The parent is passed as a raw pointer, so root has to outlive the child.
    auto child = std::make_shared<FakeSoundStore>(std::vector<std::string>{"se_006"}, root.get());
    manager.addAssets(child);
    // Adding the same store twice must count once, since a single removeAssets below has to make
    // its sounds unreachable.
    manager.addAssets(child);
    EXPECT_TRUE(manager.hasSound("se_001")); // through the child's parent
    EXPECT_FALSE(manager.hasSound("se_404"));

    // No setting is present yet, so this play uses the default volume. The next one follows the
    // setting installed in between, which shows that the volume is looked up at play time.
    manager.playSE(SoundManager::SE_DONE);
    auto setting = std::make_shared<model::Setting>();
    setting->seVolume = 0.7;
    manager.setSetting(setting);
    manager.playSE("se_006");

    const auto played = plays();
    ASSERT_EQ(played.size(), 2U);
    EXPECT_EQ(played[0].sound, "se_001");
    EXPECT_DOUBLE_EQ(played[0].volume, model::Setting::DEFAULT_SE_VOLUME);
    EXPECT_EQ(played[0].repeats, 1);
    EXPECT_EQ(played[1].sound, "se_006");
    EXPECT_DOUBLE_EQ(played[1].volume, 0.7);

    manager.removeAssets(*child);
    // The root was never added itself, so its sound disappears together with the child.
    EXPECT_FALSE(manager.hasSound("se_001"));
}

TEST_F(SoundManagerTest, MissingSoundThrowsOrIsSkipped)
{
    EXPECT_FALSE(manager.hasSound("se_001"));
    try {
        manager.playSE("se_009");
        FAIL() << "no error";
    } catch (const engine::Error& error) {
        EXPECT_STREQ(error.what(), "指定されたSEはロードされていません:se_009");
    }
    // The second argument turns a missing sound into a silent skip. The empty log shows that
    // neither attempt reached the backend.
    EXPECT_NO_THROW(manager.playSE("se_009", true));
    EXPECT_TRUE(backend->log().empty());
}

TEST_F(SoundManagerTest, StopSeStopsOnlyTheMostRecentEffect)
{
    auto store = std::make_shared<FakeSoundStore>(std::vector<std::string>{"se_001", "se_002"});
    manager.addAssets(store);
    manager.playSE("se_001");
    manager.playSE("se_002");
    manager.stopSE();
    const auto voices = backend->activeVoices();
    ASSERT_EQ(voices.size(), 1U);
    EXPECT_EQ(voices[0].sound, "se_001");
}

TEST_F(SoundManagerTest, RemovingDisposesOnlyWhenAskedAndDestroyedStoresDropOut)
{
    auto kept = std::make_shared<FakeSoundStore>(std::vector<std::string>{"se_001"});
    auto disposed = std::make_shared<FakeSoundStore>(std::vector<std::string>{"se_002"});
    manager.addAssets(kept);
    manager.addAssets(disposed);
    // This store leaves before the disposing call, without the flag, so it must stay undisposed.
    manager.removeAssets(*kept);
    manager.removeAllAssets(true);
    EXPECT_EQ(kept->disposals, 0);
    EXPECT_EQ(disposed->disposals, 1);

    {
        // The block holds the only lasting reference. The manager must not keep the store alive,
        // so the sound is gone once the block ends.
        auto gone = std::make_shared<FakeSoundStore>(std::vector<std::string>{"se_003"});
        manager.addAssets(gone);
    }
    EXPECT_FALSE(manager.hasSound("se_003"));
    EXPECT_NO_THROW(manager.playSE("se_003", true));
}

TEST_F(SoundManagerTest, CommonSoundsAreQueuedFromThePackageUnderTheirNames)
{
    const std::filesystem::path dir = ::testing::TempDir();
    // The three directories differ so that the expected paths prove the package one is used. The
    // test creates none of these files and compares just the queued paths and their order.
    utils::AssetUtil::setDirectories({dir / "storage", dir / "app", dir / "pkg", "1.0.0"});
    utils::AssetUtil::initNativePkgDir();
    FakeSoundStore store;
    SoundManager::enqueueCommonSE(store);
    const std::vector<std::string> expected = {(dir / "pkg/sound/se/common/se_001.mp3").string(),
                                               (dir / "pkg/sound/se/common/se_002.mp3").string()};
    EXPECT_EQ(store.queued, expected);
}

} // namespace
} // namespace vesk::common

namespace vesk::common {
namespace {

using engine::RecordingBackend;

// Music, voice and effects on the recording backend; the scheduler and the backend move together.
struct SoundWorld {
    SoundWorld()
    {
        // The numbers are lengths in milliseconds: v_001 with 2500 is later reported as a voice of
        // 2.5 seconds.
        store->add("m_001", 10000);
        store->add("m_002", 10000);
        store->add("v_001", 2500);
        store->add("se_001", 100);
        store->add("se_002", 100);
        manager.removeAllAssets();
        manager.setSetting(nullptr);
        manager.setBackend(backend);
        manager.setJuggler(&juggler);
        manager.addAssets(store);
    }
    // The manager holds the address of this object's juggler, so it has to let go here, before the
    // members are destroyed.
    ~SoundWorld()
    {
        manager.removeAllAssets();
        manager.setBackend(nullptr);
        manager.setJuggler(nullptr);
        manager.setSetting(nullptr);
    }
    // A copy would have a juggler of its own while the manager still pointed at the first one.
    SoundWorld(const SoundWorld&) = delete;
    SoundWorld& operator=(const SoundWorld&) = delete;

    // The juggler counts in seconds and the backend in milliseconds, so 0.3 moves the ramps by 0.3
    // s and the playheads by 300 ms. Moving only one of them would let volumes and positions drift
    // apart.
    void step(double seconds)
    {
        juggler.advanceTime(seconds);
        backend->advance(seconds * 1000);
    }
    // The volume of the sounding voice of that sound, none when it is silent.
    [[nodiscard]] std::optional<double> volume(const std::string& sound) const
    {
        for (const auto& voice : backend->activeVoices()) {
            if (voice.sound == sound) {
                return voice.volume;
            }
        }
        return std::nullopt;
    }
    [[nodiscard]] std::vector<RecordingBackend::Entry> plays() const { return testing::playsOf(*backend); }

    SoundManager& manager = SoundManager::instance();
    std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
    std::shared_ptr<testing::FakeSoundStore> store = std::make_shared<testing::FakeSoundStore>();
    engine::Juggler juggler;
};

struct SoundCase {
    const char* name;
    std::function<void(SoundWorld&)> run;
};

// GoogleTest finds this overload by the argument's type and prints the case name rather than the
// raw bytes of the struct.
void PrintTo(const SoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoundScriptTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundScriptTest, Runs)
{
    SoundWorld world;
    GetParam().run(world);
}

std::string errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const engine::Error& error) {
        return error.what();
    }
    return "no error";
}

// Without a setting, music plays at 0.2 and voice at 0.6. Music ramps take three seconds and the
// voice fade takes one, all in a straight line, and the expected volumes below follow from that.
const SoundCase kSoundCases[] = {
    {"CrossFade",
     [](SoundWorld& w) {
         w.manager.playBGM("m_001");
         w.step(1);
         w.manager.playBGM("m_002");
         // With no effect named, the new music starts at full volume while the old one fades.
         // After 1.5 of 3 seconds the old one stands at 0.2 * 0.5 = 0.1, and after 3 it is silent.
         EXPECT_DOUBLE_EQ(*w.volume("m_002"), 0.2);
         w.step(1.5);
         EXPECT_NEAR(*w.volume("m_001"), 0.1, 1e-9);
         w.step(1.5);
         EXPECT_FALSE(w.volume("m_001"));
         EXPECT_DOUBLE_EQ(*w.volume("m_002"), 0.2);
         EXPECT_EQ(w.manager.lastPlayBGM(), "m_002");
         EXPECT_EQ(w.manager.currentEasing(), nullptr);
         EXPECT_EQ(w.plays().back().repeats, SoundManager::BGM_REPEATS);
     }},
    {"EffectsInAnyLetterCase",
     [](SoundWorld& w) {
         w.manager.playBGM("m_001", "FADE-IN");
         EXPECT_DOUBLE_EQ(w.plays().back().volume, 0);
         ASSERT_TRUE(w.manager.currentEasing());
         w.step(1.5);
         EXPECT_NEAR(*w.volume("m_001"), 0.1, 1e-9);
         w.step(1.5);
         EXPECT_DOUBLE_EQ(*w.volume("m_001"), 0.2);
         // This effect applies to the new music itself: it starts at 0.2 and has faded to silence
         // three seconds later.
         w.manager.playBGM("m_002", "Fade-Out");
         EXPECT_DOUBLE_EQ(w.plays().back().volume, 0.2);
         w.step(3);
         EXPECT_FALSE(w.volume("m_002"));
     }},
    {"FadeOutStartsFromTheMusicVolume",
     [](SoundWorld& w) {
         w.manager.playBGM("m_001", "fade-in");
         w.step(1);
         // One second into the fade-in the volume is about 0.067.
         EXPECT_LT(*w.volume("m_001"), 0.1);
         w.manager.stopBGM(true);
         w.step(0.3);
         // The fade-out starts from the music volume of 0.2, not from the 0.067 reached so far:
         // 0.3 of 3 seconds leaves 0.2 * 0.9 = 0.18. The position stays at the 1000 ms noted when
         // the stop was asked for, although the sound has played on.
         EXPECT_NEAR(*w.volume("m_001"), 0.18, 1e-9);
         EXPECT_DOUBLE_EQ(w.manager.playingBgmPosition(), 1000);
     }},
    {"FadeInAtVolumeZeroStops",
     [](SoundWorld& w) {
         auto silent = std::make_shared<model::Setting>();
         // The fade-in then has zero as its target, and the music must be stopped at the end of
         // the ramp instead of running on unheard.
         silent->bgmVolume = 0;
         w.manager.setSetting(silent);
         w.manager.playBGM("m_001", "fade-in");
         w.step(3);
         EXPECT_FALSE(w.volume("m_001"));
     }},
    {"PauseAndResumeFromThePosition",
     [](SoundWorld& w) {
         w.manager.playBGM("m_001");
         w.manager.playSE("se_001");
         w.manager.playVoice("v_001");
         w.step(0.05);
         w.step(3.95);
         w.manager.pause();
         EXPECT_TRUE(w.backend->activeVoices().empty());
         EXPECT_DOUBLE_EQ(w.manager.playingBgmPosition(), 4000);
         w.manager.resume();
         EXPECT_DOUBLE_EQ(w.plays().back().startMs, 4000);
         EXPECT_EQ(w.plays().back().sound, "m_001");
         // Each repeat restarts at 4 s: 7 s later the playhead stands at 5 s.
         w.step(7);
         const auto voices = w.backend->activeVoices();
         // Only the music comes back after a pause; neither the effect nor the voice is started
         // again.
         ASSERT_EQ(voices.size(), 1U);
         // The track is 10 s long, so 6 s pass from 4 s to its end, and the remaining second leads
         // from 4 s to 5 s.
         EXPECT_DOUBLE_EQ(voices[0].position, 5000);
     }},
    {"ResumeReplaysStoppedMusic",
     [](SoundWorld& w) {
         w.manager.playBGM("m_001");
         w.step(2);
         // Stopping keeps both the name and the position of the music, and the pause that follows
         // must not overwrite them, so resume starts it again at 2000 ms.
         w.manager.stopBGM(false);
         w.manager.pause();
         w.manager.resume();
         EXPECT_DOUBLE_EQ(*w.volume("m_001"), 0.2);
         EXPECT_DOUBLE_EQ(w.plays().back().startMs, 2000);
     }},
    {"VoiceLengthInSecondsAndItsFade",
     [](SoundWorld& w) {
         EXPECT_DOUBLE_EQ(w.manager.playVoice("v_001"), 2.5);
         EXPECT_DOUBLE_EQ(w.plays().back().volume, 0.6);
         w.manager.stopVoice(true);
         w.step(0.5);
         // Half of the one-second voice fade: 0.6 * 0.5 = 0.3.
         EXPECT_NEAR(*w.volume("v_001"), 0.3, 1e-9);
         w.step(0.5);
         EXPECT_FALSE(w.volume("v_001"));
         // A missing voice is an error, whereas missing music below is not.
         EXPECT_EQ(errorOf([&] { w.manager.playVoice("v_404"); }),
                   "指定されたvoiceはロードされていません:v_404");
     }},
    {"StopSeStopsOnlyTheLastEffect",
     [](SoundWorld& w) {
         w.manager.playSE("se_001");
         w.manager.playSE("se_002");
         w.manager.stopSE();
         EXPECT_TRUE(w.volume("se_001"));
         EXPECT_FALSE(w.volume("se_002"));
     }},
    {"MissingMusicStopsTheRunningOne",
     [](SoundWorld& w) {
         w.manager.playBGM("m_001");
         w.step(1);
         // No error is raised, but the running music stops at once, without a fade. The last name
         // and position still describe m_001, as nothing replaced it.
         w.manager.playBGM("m_404");
         EXPECT_FALSE(w.volume("m_001"));
         EXPECT_EQ(w.manager.lastPlayBGM(), "m_001");
         EXPECT_DOUBLE_EQ(w.manager.playingBgmPosition(), 1000);
     }},
    {"UnknownEffectThrowsAfterTheOldMusicBeganToFade",
     [](SoundWorld& w) {
         w.manager.playBGM("m_001");
         // The effect name is checked only after the old music has begun to fade. The error
         // therefore leaves a single recorded play and a fade that still runs to its end.
         EXPECT_EQ(errorOf([&] { w.manager.playBGM("m_002", "Bounce"); }),
                   "bgmEffect属性に不明な値が設定されています: Bounce");
         EXPECT_EQ(w.plays().size(), 1U);
         w.step(3);
         EXPECT_FALSE(w.volume("m_001"));
     }},
    {"SettingAppliesTheMusicVolumeAtOnce",
     [](SoundWorld& w) {
         w.manager.playBGM("m_001");
         auto louder = std::make_shared<model::Setting>();
         louder->bgmVolume = 0.9;
         w.manager.setSetting(louder);
         // No step comes between the setting and this check, so the sounding voice is changed
         // directly and without a ramp.
         EXPECT_DOUBLE_EQ(*w.volume("m_001"), 0.9);
     }},
    {"NoChannelPlaysNothingAndStartsNoRamp",
     [](SoundWorld& w) {
         // A backend with zero voices refuses every play. The manager then has no channel and must
         // add nothing to the juggler, and the stop calls with a fade must cope with that too.
         w.backend = std::make_shared<RecordingBackend>(0);
         w.manager.setBackend(w.backend);
         w.manager.playBGM("m_001", "fade-in");
         EXPECT_EQ(w.manager.currentEasing(), nullptr);
         EXPECT_EQ(w.juggler.size(), 0U);
         EXPECT_NO_THROW(w.manager.stopBGM(true));
         EXPECT_NO_THROW(w.manager.playVoice("v_001"));
         EXPECT_NO_THROW(w.manager.stopVoice(true));
         EXPECT_EQ(w.juggler.size(), 0U);
     }},
};

// GoogleTest needs these names to be unique and made of plain letters and digits, so a new case
// has to keep to that.
INSTANTIATE_TEST_SUITE_P(Bgm, SoundScriptTest, ::testing::ValuesIn(kSoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vesk::common

namespace vesk::common {
namespace {

// The real device path: a synthesised MP3 decoded and played as music through SDL_mixer on
// the dummy audio driver.
TEST(SoundManagerMixer, PlaysASynthesisedMp3AsMusic)
{
    const auto file = std::filesystem::path(::testing::TempDir()) / "vesk-bgm-loop.mp3";
    engine::test::writeTestAudio(file, "mp3", 1500);
    const engine::SoundDecoder decoder;
    const auto sound = decoder.decodeFile(file);
    // The sound is decoded in full by now, so playback does not need the file.
    std::filesystem::remove(file);
    auto store = std::make_shared<testing::FakeSoundStore>();
    store->put("m_loop", std::const_pointer_cast<engine::Sound>(sound));

    auto& manager = SoundManager::instance();
    auto mixer = std::make_shared<engine::MixerBackend>();
    manager.removeAllAssets();
    manager.setSetting(nullptr);
    manager.setBackend(mixer);
    manager.addAssets(store);
    manager.playBGM("m_loop", "", 500);
    const auto channel = manager.bgmChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->playing());
    // 0.2 * 128 is 25.6, which is rounded to 26.
    EXPECT_EQ(mixer->mixerVolume(channel->voice()), 26); // 0.2 of 128
    // The device runs on its own clock, so the position may already have passed the start at 500
    // ms; an exact comparison would be unreliable.
    EXPECT_GE(channel->position(), 500);
    manager.pause();
    EXPECT_FALSE(channel->playing());
    // The shared manager must not keep this store or the mixer for whichever test runs next.
    manager.removeAllAssets();
    manager.setBackend(nullptr);
}

} // namespace
} // namespace vesk::common
