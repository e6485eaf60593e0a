/*
 * Stores a board hex, folding an empty param into none so readers test one case only.
 */
#include "vesk/quest/data/hex/HexMapDataItem.hpp"

#include <utility>

namespace vesk::quest {

HexMapDataItem::HexMapDataItem(HexPoint point, const HexType& hexType, std::optional<std::string> param)
    : point_(point), hexType_(&hexType), param_(param && !param->empty() ? std::move(param) : std::nullopt)
{
}

} // namespace vesk::quest
