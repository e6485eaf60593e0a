/*
 * Releases the battle resources of a quest's record, on request or when the record ends.
 */
#include "vesk/model/data/ChainBattleParam.hpp"

#include "vesk/utils/IAssetManager.hpp"

#include <utility>

namespace vesk::model {

ChainBattleParam::~ChainBattleParam()
{
    dispose();
}

void ChainBattleParam::dispose()
{
    // The member is null before the resource is disposed, so the destructor after an explicit
    // dispose finds nothing left.
    if (auto bundle = std::exchange(timelineBundle, nullptr)) {
        bundle->dispose();
    }
    if (auto assets = std::exchange(assetManager, nullptr)) {
        assets->dispose();
    }
    if (auto sounds = std::exchange(soundAssets, nullptr)) {
        if (releaseSound) {
            releaseSound(*sounds);
        }
        sounds->dispose();
    }
}

} // namespace vesk::model
