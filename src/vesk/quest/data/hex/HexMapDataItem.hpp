#pragma once
// One hex of a board page: its address, its kind and the optional text the board carries along.

#include "vesk/quest/data/hex/HexPoint.hpp"
#include "vesk/quest/data/hex/HexType.hpp"

#include <optional>
#include <string>

namespace vesk::quest {

class HexMapDataItem {
public:
    // An empty param is none.
    HexMapDataItem(HexPoint point, const HexType& hexType, std::optional<std::string> param);

    [[nodiscard]] const HexPoint& point() const { return point_; }
    [[nodiscard]] const HexType& hexType() const { return *hexType_; }
    [[nodiscard]] const std::optional<std::string>& param() const { return param_; }

private:
    HexPoint point_;
    const HexType* hexType_;
    std::optional<std::string> param_;
};

} // namespace vesk::quest
