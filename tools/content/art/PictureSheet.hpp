#pragma once
// Several named pictures drawn into one sheet (a cell map's image, an atlas, a font page):
// shelf-packed in name order with a transparent gutter, so the layout is deterministic.

#include "content/art/PicturePainter.hpp"

#include <map>
#include <string>

namespace vesk::content {

struct SheetEntry {
    int x = 0, y = 0, width = 0, height = 0; // pixels
};

struct PictureSheet {
    Canvas canvas{1, 1};
    std::map<std::string, SheetEntry> entries;
};

// Packs rectangles of the given pixel sizes into shelves at most `maxWidth` wide.
[[nodiscard]] std::map<std::string, SheetEntry>
packShelves(const std::map<std::string, std::pair<int, int>>& sizes, int maxWidth, int gutter, int& width,
            int& height);

// Each picture description needs "w" and "h" in points; the sheet is drawn at `scale`.
[[nodiscard]] PictureSheet paintSheet(const PicturePainter& painter, const Json& pictures, double scale);

} // namespace vesk::content
