#pragma once
// A quest's board as its XML file describes it: the pages in file order, each with its hexes.
// The file's root is hexMap (width 5, height 14), holding maps/map(page)/hexes/hex(x, y, type,
// param).

#include "vesk/quest/data/hex/HexMapPage.hpp"

#include <vector>

namespace pugi {
class xml_node;
} // namespace pugi

namespace vesk::quest {

class HexMapData {
public:
    static constexpr const char* ROOT_NAME = "hexMap";
    static constexpr int NUM_COLUMNS = 5;
    static constexpr int NUM_ROWS = 14;
    // Where the avatar enters every page.
    static constexpr HexPoint START_HEX{-3, 12};

    // Pages 1 and 2, each holding only the start hex as BLANK.
    HexMapData();
    explicit HexMapData(std::vector<HexMapPage> pages);

    // Reads a parsed file (the document or its root element). Throws ArgumentError "xml is null",
    // "Syntax error" for another root, "Unsupported grid size" unless 5 x 14, and "Unknown id: {id}"
    // for a hex of no kind. Points are not checked against the board.
    [[nodiscard]] static HexMapData loadFromXml(const pugi::xml_node& root);

    [[nodiscard]] const std::vector<HexMapPage>& pages() const { return pages_; }
    // The first page of the number; ArgumentError "Page not found: {pageNum}" for none.
    [[nodiscard]] const HexMapPage& getPage(int pageNum) const;
    // The highest page number, -1 without pages.
    [[nodiscard]] int maxPageNum() const { return maxPageNum_; }

private:
    std::vector<HexMapPage> pages_;
    int maxPageNum_ = -1;
};

} // namespace vesk::quest
