#pragma once
// One page of a board: its number and the hexes that exist on it, in file order.

#include "vesk/quest/data/hex/HexMapDataItem.hpp"

#include <utility>
#include <vector>

namespace vesk::quest {

class HexMapPage {
public:
    HexMapPage(int pageNum, std::vector<HexMapDataItem> hexes) : pageNum_(pageNum), hexes_(std::move(hexes))
    {
    }

    [[nodiscard]] int pageNum() const { return pageNum_; }
    [[nodiscard]] const std::vector<HexMapDataItem>& hexes() const { return hexes_; }

private:
    int pageNum_;
    std::vector<HexMapDataItem> hexes_;
};

} // namespace vesk::quest
