/*
 * Checks which sound names the chain battle asks for, and in which file order it queues them. The
 * plain tests look at names and the file list alone. The fixture tests play through the real
 * SoundManager, with a store that knows exactly the listed sounds and a backend that records each
 * start, so a play call can be read back by name.
 */
#include "vesk/chainbattle/util/ChainBattleSoundUtil.hpp"

#include "vesk/common/utils/SoundManager.hpp"

#include "engine/app/Error.hpp"

#include "vesk/common/FakeSoundStore.hpp"

#include <gtest/gtest.h>

#include <deque>

namespace vesk::chainbattle {
namespace {

using common::SoundManager;
using common::testing::FakeSoundStore;

// SoundManager is shared by the whole process, so the constructor clears it before adding its own
// store, and the destructor takes the store and the backend out again.
class ChainBattleSoundUtilTest : public ::testing::Test {
protected:
    ChainBattleSoundUtilTest()
    {
        std::vector<std::string> names;
        // The store is filled with the stems of the files the utility itself lists, "se_042" for
        // ".../se_042.mp3". A sound missing from that list is therefore missing here too.
        for (const auto& file : ChainBattleSoundUtil::soundFiles()) {
            names.push_back(std::filesystem::path(file).stem().string());
        }
        store = std::make_shared<FakeSoundStore>(names);
        manager.removeAllAssets();
        manager.setSetting(nullptr);
        manager.setBackend(backend);
        manager.addAssets(store);
    }
    ~ChainBattleSoundUtilTest() override
    {
        manager.removeAllAssets();
        manager.setBackend(nullptr);
    }

    // A source that answers the given draws in turn.
    static ChainBattleSoundUtil::RandomSource scripted(std::deque<double> draws)
    {
        // The lambda is mutable because it owns the queue and uses it up. There must be a value
        // for every draw: front() on an empty deque is undefined.
        return [draws = std::move(draws)]() mutable {
            const double next = draws.front();
            draws.pop_front();
            return next;
        };
    }

    SoundManager& manager = SoundManager::instance();
    std::shared_ptr<engine::RecordingBackend> backend = std::make_shared<engine::RecordingBackend>();
    std::shared_ptr<FakeSoundStore> store;
};

TEST(ChainBattleSoundNamesTest, NumbersAreWrittenWithTheirLeadingZeros)
{
    // The numbers are padded but never cut: effects to three digits, so 1234 stays whole, and
    // characters and voices to two.
    EXPECT_EQ(ChainBattleSoundUtil::seName(9), "se_009");
    EXPECT_EQ(ChainBattleSoundUtil::seName(42), "se_042");
    EXPECT_EQ(ChainBattleSoundUtil::seName(100), "se_100");
    EXPECT_EQ(ChainBattleSoundUtil::seName(1234), "se_1234");
    EXPECT_EQ(ChainBattleSoundUtil::voiceName(6, 14), "v_b_ch06_14");
    EXPECT_EQ(ChainBattleSoundUtil::voiceName(3, 8), "v_b_ch03_08");
    EXPECT_EQ(ChainBattleSoundUtil::charCode(10), "ch10");
    EXPECT_EQ(ChainBattleSoundUtil::voiceName(10, 1), "v_b_ch10_01");
}

TEST(ChainBattleSoundNamesTest, TheSoundListQueuesTheNinetyNineFilesInOrder)
{
    FakeSoundStore store;
    ChainBattleSoundUtil::enqueueAssets(store);
    // The count adds up as 2 music files, 6 characters with 13 voices each (1 to 14 without 5), 2
    // common effects and 17 battle effects: 2 + 78 + 2 + 17 = 99. The voices thus fill indices 2
    // to 79, and the second character starts at 2 + 13 = 15.
    ASSERT_EQ(store.queued.size(), 99U);
    EXPECT_EQ(store.queued[0], "sound/music/battle/battle_main/m_011_fade.mp3");
    EXPECT_EQ(store.queued[1], "sound/music/battle/battle_main/m_012_fade.mp3");
    EXPECT_EQ(store.queued[2], "sound/voice/quest/battle/ch01/v_b_ch01_01.mp3");
    EXPECT_EQ(store.queued[5], "sound/voice/quest/battle/ch01/v_b_ch01_04.mp3");
    EXPECT_EQ(store.queued[6], "sound/voice/quest/battle/ch01/v_b_ch01_06.mp3") << "voice 05 is left out";
    EXPECT_EQ(store.queued[15], "sound/voice/quest/battle/ch02/v_b_ch02_01.mp3");
    EXPECT_EQ(store.queued[79], "sound/voice/quest/battle/ch06/v_b_ch06_14.mp3");
    EXPECT_EQ(store.queued[80], "sound/se/common/se_013.mp3");
    EXPECT_EQ(store.queued[81], "sound/se/common/se_014.mp3");
    EXPECT_EQ(store.queued[82], "sound/se/battle/battle_main/se_009.mp3");
    EXPECT_EQ(store.queued[98], "sound/se/battle/battle_main/se_042.mp3");
    EXPECT_EQ(store.queued, ChainBattleSoundUtil::soundFiles());
}

TEST_F(ChainBattleSoundUtilTest, TwoLineVoicesSplitTheDrawAtOneHalf)
{
    // Each call gets a fresh source with a single draw. 0.49 picks the first line of each pair
    // (06, 08, 11), and 0.5 already belongs to the second (07, 09, 12).
    ChainBattleSoundUtil::playAttackVoice(2, scripted({0.49}));
    ChainBattleSoundUtil::playCriticalVoice(2, scripted({0.49}));
    ChainBattleSoundUtil::playDamageVoice(2, scripted({0.49}));
    ChainBattleSoundUtil::playAttackVoice(2, scripted({0.5}));
    ChainBattleSoundUtil::playCriticalVoice(2, scripted({0.5}));
    ChainBattleSoundUtil::playDamageVoice(2, scripted({0.5}));
    EXPECT_EQ(common::testing::takeSoundNames(*backend),
              (std::vector<std::string>{"v_b_ch02_06", "v_b_ch02_08", "v_b_ch02_11", "v_b_ch02_07",
                                        "v_b_ch02_09", "v_b_ch02_12"}));
}

TEST_F(ChainBattleSoundUtilTest, TheProcessSourceDrivesTheDefaultDraw)
{
    utils::GameUtil::setRandomSource([] { return 0.75; });
    ChainBattleSoundUtil::playAttackVoice(4);
    // The source is global, so it is reset before the check and later tests do not draw 0.75.
    utils::GameUtil::setRandomSource({});
    EXPECT_EQ(common::testing::takeSoundNames(*backend), std::vector<std::string>{"v_b_ch04_07"});
}

TEST_F(ChainBattleSoundUtilTest, EffectsAndMusicPlayByNumberAndName)
{
    ChainBattleSoundUtil::playSE(42);
    ChainBattleSoundUtil::playVoice(6, 14);
    ChainBattleSoundUtil::playBossBGM();
    EXPECT_EQ(common::testing::takeSoundNames(*backend),
              (std::vector<std::string>{"se_042", "v_b_ch06_14", "m_012_fade"}));
    // Music shows up in the same play log as the effects, and the manager also remembers its name
    // as the last one played.
    EXPECT_EQ(manager.lastPlayBGM(), std::optional<std::string>("m_012_fade"));
}

TEST_F(ChainBattleSoundUtilTest, ASoundNotLoadedRaisesTheManagersText)
{
    try {
        ChainBattleSoundUtil::playVoice(1, 5);
        // Reached only if nothing was thrown; without it the test would pass silently.
        FAIL() << "voice 05 is not in the list";
    } catch (const engine::Error& error) {
        EXPECT_STREQ(error.what(), "指定されたvoiceはロードされていません:v_b_ch01_05");
    }
    // With the store gone even a listed effect is unknown, so the error depends on what is loaded,
    // not on the list.
    manager.removeAllAssets();
    EXPECT_THROW(ChainBattleSoundUtil::playSE(9), engine::Error);
}

} // namespace
} // namespace vesk::chainbattle
