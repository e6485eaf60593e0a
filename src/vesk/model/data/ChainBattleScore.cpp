/*
 * Collects a quest's tallies in string-keyed maps during its battles and copies them into the
 * closing request.
 */
#include "vesk/model/data/ChainBattleScore.hpp"

#include "vesk/data/Messages.hpp"

#include <algorithm>

namespace vesk::model {
namespace {

data::IntMap toWire(const ChainBattleScore::Map& map)
{
    return data::ObjectMap<std::int32_t>(map.begin(), map.end());
}

void raise(ChainBattleScore::Map& map, std::int32_t key, std::int32_t value)
{
    // A missing key starts at 0, so a colour outside 1 to 6 would add an entry. With 5 held, a 3
    // leaves 5 and an 8 replaces it.
    auto& held = map[std::to_string(key)];
    held = std::max(held, value);
}

} // namespace

ChainBattleScore::ChainBattleScore()
{
    // Seeding the colours makes the request list all six, even those never chained.
    for (int color = COLOR_FIRST; color <= COLOR_LAST; ++color) {
        chainMap[std::to_string(color)] = 0;
        comboMap[std::to_string(color)] = 0;
    }
}

void ChainBattleScore::countDefeat(std::int32_t enemyId)
{
    ++enemyMap[std::to_string(enemyId)];
}

void ChainBattleScore::recordChain(std::int32_t colorId, std::int32_t length, std::int32_t combo)
{
    raise(chainMap, colorId, length);
    raise(comboMap, colorId, combo);
}

void ChainBattleScore::writeTo(data::CmdEndQuest& request) const
{
    request.enemyMap = toWire(enemyMap);
    request.chainMap = toWire(chainMap);
    request.comboMap = toWire(comboMap);
}

} // namespace vesk::model
