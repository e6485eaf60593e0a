#pragma once
// Lays a rich text out in a box: shapes it, breaks it into lines (Japanese rules), aligns it,
// shrinks it to fit when asked, and places the glyphs, underlines and link areas. The glyph quads
// are made afterwards for the lines that are drawn, so that only their glyphs are rasterised.

#include "engine/display/text/FontRegistry.hpp"
#include "engine/display/text/RichText.hpp"
#include "engine/display/text/TextFormat.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {

enum class AutoSize { None, Horizontal, Vertical, Both };

struct TextLayoutOptions {
    float width = 0; // the box; with auto-size the grown sides are ignored
    float height = 0;
    bool wordWrap = true;
    AutoSize autoSize = AutoSize::None;
    bool autoScale = false; // shrink the font until the text fits the box
};

// A textured quad in the box's space. uv in 0..1 of an atlas page, or of the bitmap font's page.
struct GlyphQuad {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float u0 = 0;
    float v0 = 0;
    float u1 = 0;
    float v1 = 0;
    std::uint32_t color = 0;
    std::uint16_t page = 0;
};

struct TextRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    [[nodiscard]] bool contains(float px, float py) const
    {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

struct TextLink {
    TextRect area;
    std::string href;
};

// A glyph's place in the box: the pen on the baseline for atlas glyphs, the cell's origin for
// bitmap font glyphs.
struct PlacedGlyph {
    float x = 0;
    float y = 0;
    std::uint32_t glyph = 0;
};

struct TextLine {
    TextRect area;
    std::size_t paragraph = 0;
    std::size_t start = 0; // code point range within the paragraph
    std::size_t end = 0;
    std::size_t firstGlyph = 0; // range within TextLayoutResult::glyphs
    std::size_t endGlyph = 0;
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextRect> underlines; // drawn in the text colour
    std::vector<TextLink> links;
    std::vector<TextLine> lines;
    // The bitmap font the glyphs come from; null when they come from the registry's glyph atlas.
    std::shared_ptr<const BitmapFont> bitmapFont;
    std::shared_ptr<const FontFace> face; // of atlas glyphs
    std::uint32_t color = 0;
    float width = 0; // the box after auto-size
    float height = 0;
    float textWidth = 0; // the widest line
    float textHeight = 0;
    float fontSize = 0; // after auto-scale

    // The link under a point of the box, or null.
    [[nodiscard]] const TextLink* linkAt(float x, float y) const;
};

class TextLayout {
public:
    [[nodiscard]] static TextLayoutResult layout(const RichText& text, const TextFormat& format,
                                                 const TextLayoutOptions& options, FontRegistry& fonts);

    // Appends the quads of lines [firstLine, endLine), rasterising their atlas glyphs at
    // `pixelScale` device pixels per unit on first use. When the atlas starts over meanwhile, the
    // range is made again; quads made before that are stale (see GlyphAtlas::generation). Glyphs
    // from index `glyphLimit` of TextLayoutResult::glyphs on are left out.
    static void appendQuads(const TextLayoutResult& result, std::size_t firstLine, std::size_t endLine,
                            float pixelScale, FontRegistry& fonts, std::vector<GlyphQuad>& out,
                            std::size_t glyphLimit = SIZE_MAX);
    // The quads of every line.
    [[nodiscard]] static std::vector<GlyphQuad> quads(const TextLayoutResult& result, FontRegistry& fonts,
                                                      float pixelScale = 1);
};

} // namespace vesk::engine
