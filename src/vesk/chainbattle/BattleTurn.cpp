/*
 * Stops two digit clips on the enemy's number and the enemy count, then plays the banner around
 * them once.
 */
#include "vesk/chainbattle/BattleTurn.hpp"

#include "vesk/chainbattle/util/BattleClips.hpp"
#include "vesk/chainbattle/util/DigitPlaces.hpp"

#include "engine/timeline/MovieClip.hpp"

namespace vesk::chainbattle {

// Capping here means play() handles one digit at most: enemy 3 of 12 shows as 3 and 9.
BattleTurn::BattleTurn(Bundle bundle, std::int32_t enemyNumber, std::int32_t enemyCount)
    : BattleWidget(std::move(bundle)), turn_(DigitPlaces::capped(enemyNumber, CAP)),
      maxTurn_(DigitPlaces::capped(enemyCount, CAP))
{
}

void BattleTurn::play()
{
    engine::MovieClip& clip = buildClip("BattleTurn");
    BattleClips::child(clip, "turn_mc")->gotoAndStop(BattleClips::numberLabel(turn_));
    BattleClips::child(clip, "max_turn_mc")->gotoAndStop(BattleClips::numberLabel(maxTurn_));
    playOneShot("total");
}

} // namespace vesk::chainbattle
