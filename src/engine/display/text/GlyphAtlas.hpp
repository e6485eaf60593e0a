#pragma once
// The cache of rasterised glyphs, packed in shelves into 8-bit coverage pages that the renderer
// uploads as textures. When the pages are full it starts over and bumps its generation, so a
// layout made before knows that its places are stale.

#include "engine/display/text/FontFace.hpp"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vesk::engine {

struct AtlasGlyph {
    std::uint16_t page = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int16_t left = 0;
    std::int16_t top = 0;
};

struct AtlasPage {
    std::vector<std::uint8_t> pixels; // pageSize x pageSize coverage values
    std::uint64_t version = 0;        // bumped on every change, for re-uploads
    // The version each row last changed in, so that an upload can take only the newer rows.
    std::vector<std::uint64_t> rowVersions;
};

class GlyphAtlas {
public:
    struct Options {
        int pageSize = 1024;
        int maxPages = 4;
    };
    // Empty rows and columns kept below and right of each glyph, so that filtering at its edges
    // reads zero coverage.
    static constexpr int PADDING = 1;

    GlyphAtlas() : GlyphAtlas(Options{}) {}
    explicit GlyphAtlas(Options options);

    // The glyph's place, rasterising it on first use.
    [[nodiscard]] const AtlasGlyph& glyph(const FontFace& face, std::uint32_t glyph, int pixelSize);

    [[nodiscard]] int pageSize() const { return options_.pageSize; }
    [[nodiscard]] const std::vector<AtlasPage>& pages() const { return pages_; }
    [[nodiscard]] std::uint64_t generation() const { return generation_; }
    [[nodiscard]] std::size_t glyphCount() const { return glyphs_.size(); }
    void clear();

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };
    [[nodiscard]] bool place(int width, int height, AtlasGlyph& out);
    [[nodiscard]] bool placeOnPage(int width, int height, AtlasGlyph& out);

    Options options_;
    std::vector<AtlasPage> pages_;
    std::vector<Shelf> shelves_; // of the last page only
    std::unordered_map<std::uint64_t, AtlasGlyph> glyphs_;
    std::uint64_t generation_ = 0;
};

} // namespace vesk::engine
