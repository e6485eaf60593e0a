/*
 * Caches glyph bitmaps by packing them into square coverage pages. glyph() looks up a key, and on
 * a miss rasterises the glyph, finds room through place() and copies the rows in. Only the last
 * page is still being filled; when it and the page limit are exhausted, everything is dropped and
 * packing restarts under a new generation. Page and row versions record what changed for whoever
 * uploads the pages.
 */
#include "engine/display/text/GlyphAtlas.hpp"

#include <algorithm>

namespace vesk::engine {

namespace {

constexpr int kPadding = GlyphAtlas::PADDING;

// Packs the face id from bit 44, the pixel size in bits 32 to 43 and the glyph index below. Keys
// stay distinct for sizes up to 4095 and face ids below 2^20.
[[nodiscard]] std::uint64_t keyOf(const FontFace& face, std::uint32_t glyph, int pixelSize)
{
    return (static_cast<std::uint64_t>(face.id()) << 44) ^
           (static_cast<std::uint64_t>(pixelSize & 0xFFF) << 32) ^ glyph;
}

} // namespace

GlyphAtlas::GlyphAtlas(Options options) : options_(options)
{
    // The upper bound keeps positions within the 16-bit fields of AtlasGlyph. At least one page is
    // needed for place() to succeed after a clear().
    options_.pageSize = std::clamp(options_.pageSize, 64, 4096);
    options_.maxPages = std::max(1, options_.maxPages);
}

void GlyphAtlas::clear()
{
    pages_.clear();
    shelves_.clear();
    glyphs_.clear();
    // New pages count their versions from 0 again, so only the generation tells them from the old
    // ones.
    ++generation_;
}

// Takes the first shelf that is high enough and has room, else opens one below the last. On a 512
// page with one shelf of height 20 filled to x = 500, a 16 x 18 glyph would end at 516, so it
// opens a shelf at y = 20 with height 18.
bool GlyphAtlas::placeOnPage(int width, int height, AtlasGlyph& out)
{
    const int size = options_.pageSize;
    for (Shelf& shelf : shelves_) {
        if (height <= shelf.height && shelf.x + width <= size) {
            out.x = static_cast<std::uint16_t>(shelf.x);
            out.y = static_cast<std::uint16_t>(shelf.y);
            shelf.x += width;
            return true;
        }
    }
    const int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
    if (top + height > size || width > size) {
        return false;
    }
    shelves_.push_back({top, height, width});
    out.x = 0;
    out.y = static_cast<std::uint16_t>(top);
    return true;
}

bool GlyphAtlas::place(int width, int height, AtlasGlyph& out)
{
    if (!pages_.empty() && placeOnPage(width, height, out)) {
        out.page = static_cast<std::uint16_t>(pages_.size() - 1);
        return true;
    }
    if (static_cast<int>(pages_.size()) >= options_.maxPages) {
        return false;
    }
    const auto size = static_cast<std::size_t>(options_.pageSize);
    pages_.push_back({std::vector<std::uint8_t>(size * size), 0, std::vector<std::uint64_t>(size, 0)});
    // The shelves describe the page being filled, so space left on the previous page is given up.
    shelves_.clear();
    out.page = static_cast<std::uint16_t>(pages_.size() - 1);
    return placeOnPage(width, height, out);
}

const AtlasGlyph& GlyphAtlas::glyph(const FontFace& face, std::uint32_t glyph, int pixelSize)
{
    const std::uint64_t key = keyOf(face, glyph, pixelSize);
    if (const auto found = glyphs_.find(key); found != glyphs_.end()) {
        return found->second;
    }
    GlyphBitmap bitmap = face.rasterize(glyph, pixelSize);
    // The source row length must be taken before the width is cut, or the copy below would step
    // through the bitmap wrongly.
    const int stride = bitmap.width;
    // Cutting the glyph to the page less its padding guarantees that it fits an empty page, so the
    // second place() below succeeds.
    bitmap.width = std::min(bitmap.width, options_.pageSize - kPadding);
    bitmap.height = std::min(bitmap.height, options_.pageSize - kPadding);
    AtlasGlyph placed;
    placed.left = static_cast<std::int16_t>(bitmap.left);
    placed.top = static_cast<std::int16_t>(bitmap.top);
    // A blank glyph, such as a space, takes no room but is still cached with zero size.
    if (bitmap.width > 0 && bitmap.height > 0) {
        if (!place(bitmap.width + kPadding, bitmap.height + kPadding, placed)) {
            // This ends the life of all references returned earlier, and the places copied from
            // them no longer hold.
            clear();
            static_cast<void>(place(bitmap.width + kPadding, bitmap.height + kPadding, placed));
        }
        placed.width = static_cast<std::uint16_t>(bitmap.width);
        placed.height = static_cast<std::uint16_t>(bitmap.height);
        AtlasPage& page = pages_[placed.page];
        const auto rowLength = static_cast<std::size_t>(bitmap.width);
        for (int y = 0; y < bitmap.height; ++y) {
            const auto source = bitmap.pixels.begin() + static_cast<std::ptrdiff_t>(y) * stride;
            std::copy_n(source, rowLength,
                        page.pixels.begin() + static_cast<std::ptrdiff_t>(placed.y + y) * options_.pageSize +
                            placed.x);
        }
        ++page.version;
        // Only the glyph's own rows are stamped. The padding keeps the zeros the page was created
        // with.
        std::fill_n(page.rowVersions.begin() + placed.y, bitmap.height, page.version);
    }
    return glyphs_.emplace(key, placed).first->second;
}

} // namespace vesk::engine
