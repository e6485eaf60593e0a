#pragma once
// One drop of a defeated enemy: a treasure box, gold or friend points, and its amount.

#include "vesk/data/Messages.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::chainbattle {

class ChainBattleDropBean {
public:
    static constexpr std::uint32_t CBOX = 1;
    static constexpr std::uint32_t RBOX = 2;
    static constexpr std::uint32_t HRBOX = 3;
    static constexpr std::uint32_t SRBOX = 4;
    static constexpr std::uint32_t GOLD = 5;
    static constexpr std::uint32_t FRIEND = 6;

    using List = std::optional<std::vector<std::shared_ptr<ChainBattleDropBean>>>;

    explicit ChainBattleDropBean(const data::CmddChainBattleDrop& drop) : type(drop.type), value(drop.value)
    {
    }

    // The drops of a record's list in order, null entries left out; none when the record has no list.
    [[nodiscard]] static List listOf(const data::List<data::CmddChainBattleDrop>& drops);

    std::uint32_t type = 0;
    std::int32_t value = 0;
};

} // namespace vesk::chainbattle
