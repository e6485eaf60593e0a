/*
 * Turns UTF-8 text into coverage masks and blends them onto a canvas. One line is shaped into
 * glyphs, each glyph is rasterized and placed along a pen, and the bitmaps are merged into a mask.
 * Drawing splits the text at line breaks, makes a mask for each line, then aligns the stack in the
 * box by the lines' heights and advances.
 */
#include "content/art/TextPainter.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/text/FontLocator.hpp"
#include "engine/display/text/Utf8.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::content {
namespace {

constexpr const char* kFamily = "Noto Sans CJK JP";

std::unique_ptr<engine::FontFace> open(const char* style)
{
    const auto file = engine::FontLocator::find(kFamily, style);
    if (!file) {
        throw engine::Error(std::string("NotoSans is not installed: no ") + kFamily + " " + style);
    }
    return std::make_unique<engine::FontFace>(*file);
}

} // namespace

// Both faces are opened up front, so a missing style fails here and not at the first bold text.
TextPainter::TextPainter() : regular_(open("Regular")), bold_(open("Bold")) {}

TextMask TextPainter::line(std::string_view utf8, int pixelSize, bool bold) const
{
    const engine::FontFace& face = bold ? *bold_ : *regular_;
    const std::u32string text = engine::decodeUtf8(utf8);
    std::vector<engine::ShapedGlyph> glyphs;
    face.shape(text, 0, text.size(), true, glyphs);
    // Pixels per font unit; it converts the font's metrics and the shaper's offsets and advances.
    const double unit = pixelSize / face.unitsPerEm();
    TextMask mask;
    // Ascent and descent are rounded up separately, so neither side of the baseline loses a
    // partial row.
    mask.baseline = static_cast<int>(std::ceil(face.ascender() * unit));
    mask.height = mask.baseline + static_cast<int>(std::ceil(face.descender() * unit));
    struct Placed {
        engine::GlyphBitmap bitmap;
        int x, y;
    };
    // The mask's width is known only after the last glyph is placed, so the bitmaps wait here
    // until it can be allocated.
    std::vector<Placed> placed;
    double pen = 0;
    int right = 0;
    for (const engine::ShapedGlyph& g : glyphs) {
        engine::GlyphBitmap bitmap = face.rasterize(g.glyph, pixelSize);
        // The pen stays fractional and only the position is rounded, so rounding errors do not add
        // up along the line.
        const int x = static_cast<int>(std::lround(pen + g.xOffset * unit)) + bitmap.left;
        const int y = mask.baseline - bitmap.top - static_cast<int>(std::lround(g.yOffset * unit));
        right = std::max(right, x + bitmap.width);
        placed.push_back({std::move(bitmap), x, y});
        pen += g.advance * unit;
    }
    mask.advance = static_cast<int>(std::lround(pen));
    // Ink can reach past the advance, and trailing spaces advance without ink, so the wider one
    // counts. Empty text still gets a width of 1.
    mask.width = std::max({1, right, mask.advance});
    mask.pixels.assign(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height), 0);
    for (const Placed& p : placed) {
        for (int by = 0; by < p.bitmap.height; ++by) {
            const int ty = p.y + by;
            for (int bx = 0; bx < p.bitmap.width; ++bx) {
                const int tx = p.x + bx;
                if (tx < 0 || ty < 0 || tx >= mask.width || ty >= mask.height) {
                    continue;
                }
                auto& to = mask.pixels[static_cast<std::size_t>(ty) * mask.width + tx];
                // Glyph boxes may overlap; taking the larger coverage keeps a later box's blank
                // pixels from erasing earlier ink and cannot overflow a byte.
                to = std::max(to, p.bitmap.pixels[static_cast<std::size_t>(by) * p.bitmap.width + bx]);
            }
        }
    }
    return mask;
}

void TextPainter::draw(Canvas& canvas, const Box& box, std::string_view utf8, const TextStyle& style) const
{
    std::vector<TextMask> lines;
    // Empty text gives one empty line, and a final line break adds one more. At the last line end
    // is npos, and substr cuts the oversized count to what is left.
    for (std::size_t start = 0;;) {
        const std::size_t end = utf8.find('\n', start);
        lines.push_back(line(utf8.substr(start, end - start),
                             std::max(1, static_cast<int>(std::lround(style.size))), style.bold));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    int total = 0;
    for (const TextMask& l : lines) {
        total += l.height;
    }
    double y = box.y;
    if (style.valign == VAlign::Middle) {
        // A stack taller than the box overhangs evenly: 60 pixels of text in a box of 40 start 10
        // above it.
        y += (box.h - total) / 2;
    } else if (style.valign == VAlign::Bottom) {
        y += box.h - total;
    }
    for (const TextMask& l : lines) {
        double x = box.x;
        if (style.align == HAlign::Center) {
            x += (box.w - l.advance) / 2;
        } else if (style.align == HAlign::Right) {
            x += box.w - l.advance;
        }
        canvas.blendMask(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), l.width,
                         l.height, l.pixels, style.colour);
        y += l.height;
    }
}

} // namespace vesk::content
