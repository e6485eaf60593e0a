/*
 * Builds sound names from numbers and either hands them to the shared sound manager to play or
 * lists the matching files for an asset manager to queue. Playing and listing go through the same
 * name builders, so the two sides agree on a voice's or effect's name. Nothing is kept between
 * calls, and loading is not started here, so it has to happen after queueing and before playing.
 */
#include "vesk/chainbattle/util/ChainBattleSoundUtil.hpp"

#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/utils/IAssetManager.hpp"

#include <array>

namespace vesk::chainbattle {
namespace {

// Voice 05 is neither queued nor played.
constexpr std::array<int, 13> QUEUED_VOICES{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14};
// Effects 13 and 14 are absent because their files lie in the common directory, which
// COMMON_EFFECTS covers.
constexpr std::array<int, 17> BATTLE_EFFECTS{9,  10, 11, 12, 15, 25, 26, 27, 28,
                                             29, 32, 33, 34, 35, 36, 37, 42};
constexpr std::array<int, 2> COMMON_EFFECTS{13, 14};

std::string twoDigits(int n)
{
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

void playOneOf(int charId, int below, int otherwise, const ChainBattleSoundUtil::RandomSource& random)
{
    // A draw of exactly 0.5 gives `otherwise`.
    ChainBattleSoundUtil::playVoice(charId, random() < 0.5 ? below : otherwise);
}

} // namespace

std::string ChainBattleSoundUtil::seName(int seId)
{
    // The prefix carries the padding, so numbers are expected to be 0 or more: -1 would give
    // "se_00-1".
    if (seId < 10) {
        return "se_00" + std::to_string(seId);
    }
    if (seId < 100) {
        return "se_0" + std::to_string(seId);
    }
    return "se_" + std::to_string(seId);
}

std::string ChainBattleSoundUtil::charCode(int charId)
{
    return "ch" + twoDigits(charId);
}

std::string ChainBattleSoundUtil::voiceName(int charId, int voiceId)
{
    return "v_b_" + charCode(charId) + "_" + twoDigits(voiceId);
}

std::vector<std::string> ChainBattleSoundUtil::soundFiles()
{
    std::vector<std::string> files;
    for (const char* music : {NORMAL_BGM, BOSS_BGM}) {
        files.push_back(std::string("sound/music/battle/battle_main/") + music + ".mp3");
    }
    // Six characters with 13 voices each make 78 files; with 2 music, 2 common and 17 battle
    // effect files that is the 99 the header states.
    for (int charId = 1; charId <= 6; ++charId) {
        for (const int voice : QUEUED_VOICES) {
            // Character 1 with voice 2 gives "sound/voice/quest/battle/ch01/v_b_ch01_02.mp3".
            files.push_back("sound/voice/quest/battle/" + charCode(charId) + "/" + voiceName(charId, voice) +
                            ".mp3");
        }
    }
    for (const int effect : COMMON_EFFECTS) {
        files.push_back("sound/se/common/" + seName(effect) + ".mp3");
    }
    for (const int effect : BATTLE_EFFECTS) {
        files.push_back("sound/se/battle/battle_main/" + seName(effect) + ".mp3");
    }
    return files;
}

void ChainBattleSoundUtil::playVoice(int charId, int voiceId)
{
    common::SoundManager::instance().playVoice(voiceName(charId, voiceId));
}

void ChainBattleSoundUtil::playAttackVoice(int charId, const RandomSource& random)
{
    // Both numbers must stay in QUEUED_VOICES, or enqueueAssets stops queueing a file that this
    // draw can ask for.
    playOneOf(charId, 6, 7, random);
}

void ChainBattleSoundUtil::playCriticalVoice(int charId, const RandomSource& random)
{
    playOneOf(charId, 8, 9, random);
}

void ChainBattleSoundUtil::playDamageVoice(int charId, const RandomSource& random)
{
    playOneOf(charId, 11, 12, random);
}

void ChainBattleSoundUtil::playSE(int seId)
{
    common::SoundManager::instance().playSE(seName(seId));
}

void ChainBattleSoundUtil::playNormalBGM()
{
    common::SoundManager::instance().playBGM(NORMAL_BGM, common::SoundManager::FADE_IN);
}

void ChainBattleSoundUtil::playBossBGM()
{
    common::SoundManager::instance().playBGM(BOSS_BGM, common::SoundManager::FADE_IN);
}

void ChainBattleSoundUtil::stopBGM()
{
    common::SoundManager::instance().stopBGM(true);
}

void ChainBattleSoundUtil::enqueueAssets(utils::IAssetManager& assets)
{
    for (const auto& file : soundFiles()) {
        assets.enqueueWithName(file);
    }
}

} // namespace vesk::chainbattle
