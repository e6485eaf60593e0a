#pragma once
// The tallies a quest reports at its end: enemies defeated per enemy id, and the longest chain
// and highest combo per sphere colour 1 to 6. Keys are decimal ids.

#include "vesk/data/Types.hpp"

#include <cstdint>
#include <map>
#include <string>

namespace vesk::data {
class CmdEndQuest;
} // namespace vesk::data

namespace vesk::model {

class ChainBattleScore {
public:
    using Map = std::map<std::string, std::int32_t>;
    static constexpr int COLOR_FIRST = 1;
    static constexpr int COLOR_LAST = 6;

    // An empty enemy map; chain and combo maps with the keys 1 to 6 at 0.
    ChainBattleScore();

    // One more enemy of the id defeated.
    void countDefeat(std::int32_t enemyId);
    // A chain of `length` spheres of a colour with the colour's current combo count: each map
    // keeps the greater value.
    void recordChain(std::int32_t colorId, std::int32_t length, std::int32_t combo);

    // Puts the three maps into the request as anonymous objects.
    void writeTo(data::CmdEndQuest& request) const;

    Map enemyMap;
    Map chainMap;
    Map comboMap;
};

} // namespace vesk::model
