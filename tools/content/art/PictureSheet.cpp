/*
 * Lays named pictures out on one canvas in two passes. The first reads each size and packs the
 * rectangles, which settles the size of the sheet; the second paints each picture into its own
 * rectangle. Both passes use the picture's name as the key, and the entries are returned with the
 * canvas so that users can find each picture.
 */
#include "content/art/PictureSheet.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::content {

std::map<std::string, SheetEntry> packShelves(const std::map<std::string, std::pair<int, int>>& sizes,
                                              int maxWidth, int gutter, int& width, int& height)
{
    std::map<std::string, SheetEntry> entries;
    int x = gutter, y = gutter, shelf = 0;
    width = 1;
    for (const auto& [name, size] : sizes) {
        // With maxWidth 100 and gutter 2, sizes 40x10, 50x20 and 30x5 land at (2, 2), (44, 2) and,
        // as 96 + 30 + 2 exceeds 100, at (2, 24); the sheet is 96 by 31. The second test keeps an
        // overwide picture from leaving an empty shelf behind.
        if (x + size.first + gutter > maxWidth && x > gutter) {
            x = gutter;
            y += shelf + gutter;
            shelf = 0;
        }
        entries[name] = {x, y, size.first, size.second};
        x += size.first + gutter;
        shelf = std::max(shelf, size.second);
        // x already includes the gutter after the picture, so the sheet keeps one at its right
        // edge.
        width = std::max(width, x);
    }
    height = std::max(1, y + shelf + gutter);
    return entries;
}

PictureSheet paintSheet(const PicturePainter& painter, const Json& pictures, double scale)
{
    if (!pictures.is_object() || pictures.empty()) {
        failDescription("expected an object of pictures by name");
    }
    std::map<std::string, std::pair<int, int>> sizes;
    int widest = 0;
    for (const auto& [name, picture] : pictures.items()) {
        const PictureSize size{required<double>(picture, "w"), required<double>(picture, "h"), scale};
        // Small sizes can round to nothing: 0.4 points at scale 1 is 0 pixels.
        if (size.pixelWidth() < 1 || size.pixelHeight() < 1) {
            failDescription("picture " + name + " has no pixels");
        }
        sizes[name] = {size.pixelWidth(), size.pixelHeight()};
        widest = std::max(widest, size.pixelWidth());
    }
    // Two points of gutter keep bilinear sampling of one picture clear of its neighbours.
    const int gutter = std::max(2, static_cast<int>(std::ceil(2 * scale)));
    // The widest picture always fits between two gutters, even when it exceeds the usual 1024
    // points.
    const int maxWidth = std::max(widest + 2 * gutter, static_cast<int>(std::ceil(1024 * scale)));
    int width = 0, height = 0;
    PictureSheet sheet;
    sheet.entries = packShelves(sizes, maxWidth, gutter, width, height);
    sheet.canvas = Canvas(width, height);
    for (const auto& [name, picture] : pictures.items()) {
        const SheetEntry& e = sheet.entries.at(name);
        painter.paintInto(sheet.canvas, picture,
                          {double(e.x), double(e.y), double(e.width), double(e.height)}, scale, name);
    }
    return sheet;
}

} // namespace vesk::content
