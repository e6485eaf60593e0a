#pragma once
// One scalable font face: shaping through HarfBuzz and glyph rasterising through FreeType.

#include "engine/display/text/FontLocator.hpp"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vesk::engine {

// A shaped glyph in font units; `cluster` is the index of its first code point in the text.
struct ShapedGlyph {
    std::uint32_t glyph = 0;
    std::uint32_t cluster = 0;
    float advance = 0;
    float xOffset = 0;
    float yOffset = 0;
};

// An 8-bit coverage bitmap of one glyph at one pixel size, with its offset from the pen.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0; // from the pen to the bitmap's left edge
    int top = 0;  // from the baseline up to the bitmap's top edge
    std::vector<std::uint8_t> pixels;
};

class FontFace {
public:
    // Opens the face; throws Error when the file cannot be read as a font.
    explicit FontFace(const FontFileRef& file);
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    // Shapes text[start, start + length) with the rest of the text as context.
    void shape(std::u32string_view text, std::size_t start, std::size_t length, bool kerning,
               std::vector<ShapedGlyph>& out) const;

    // Renders a glyph; a glyph with no outline pixels of its own (.notdef in some fonts) becomes a box.
    [[nodiscard]] GlyphBitmap rasterize(std::uint32_t glyph, int pixelSize) const;

    [[nodiscard]] float unitsPerEm() const { return unitsPerEm_; }
    [[nodiscard]] float ascender() const { return ascender_; }   // font units, positive
    [[nodiscard]] float descender() const { return descender_; } // font units, positive
    [[nodiscard]] float underlinePosition() const { return underlinePosition_; }
    [[nodiscard]] float underlineThickness() const { return underlineThickness_; }
    [[nodiscard]] bool hasGlyph(char32_t c) const;
    // Unique per face for the life of the process, for cache keys.
    [[nodiscard]] std::uint32_t id() const { return id_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float unitsPerEm_ = 1000;
    float ascender_ = 0;
    float descender_ = 0;
    float underlinePosition_ = 0;
    float underlineThickness_ = 0;
    std::uint32_t id_ = 0;
};

} // namespace vesk::engine
