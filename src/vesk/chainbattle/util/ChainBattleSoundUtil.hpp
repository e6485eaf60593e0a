#pragma once
// Names and plays the chain battle's music, voices and sound effects through the sound manager,
// and queues the battle's 99 sound files into an asset layer. Voices that pick one of two lines
// draw from the battle's random source.

#include "vesk/utils/GameUtil.hpp"

#include <string>
#include <vector>

namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::chainbattle {

class ChainBattleSoundUtil {
public:
    using RandomSource = utils::GameUtil::RandomSource;

    static constexpr const char* NORMAL_BGM = "m_011_fade";
    static constexpr const char* BOSS_BGM = "m_012_fade";

    ChainBattleSoundUtil() = delete;

    // "se_" and the number with at least three digits: 9 "se_009", 42 "se_042", 100 "se_100".
    [[nodiscard]] static std::string seName(int seId);
    // "ch" and the character id with at least two digits: 1 "ch01", 10 "ch10".
    [[nodiscard]] static std::string charCode(int charId);
    // "v_b_" with the character code, "_" and the voice with two digits: (6, 14) "v_b_ch06_14".
    [[nodiscard]] static std::string voiceName(int charId, int voiceId);
    // The 99 files of the battle's sound list, in queueing order.
    [[nodiscard]] static std::vector<std::string> soundFiles();

    // A voice or effect that no registered store holds throws the sound manager's error.
    static void playVoice(int charId, int voiceId);
    // Voice 6 or 7: a draw below 0.5 gives 6.
    static void playAttackVoice(int charId,
                                const RandomSource& random = RandomSource(&utils::GameUtil::random));
    // Voice 8 or 9: a draw below 0.5 gives 8.
    static void playCriticalVoice(int charId,
                                  const RandomSource& random = RandomSource(&utils::GameUtil::random));
    // Voice 11 or 12: a draw below 0.5 gives 11.
    static void playDamageVoice(int charId,
                                const RandomSource& random = RandomSource(&utils::GameUtil::random));
    static void playSE(int seId);
    static void playNormalBGM();
    static void playBossBGM();
    static void stopBGM();

    // Queues every file of the sound list under its default name; loading is the caller's.
    static void enqueueAssets(utils::IAssetManager& assets);
};

} // namespace vesk::chainbattle
