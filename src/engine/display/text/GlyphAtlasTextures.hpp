#pragma once
// The GPU copies of the glyph atlas pages: each page becomes a white texture whose alpha is the
// glyph coverage. A page's texture holds the rows from its top down to the lowest glyph (and its
// padding), so a new page with a line of text uploads a strip rather than the whole page; when a
// page changed only its changed rows are uploaded again, and when the atlas started over only the
// rows of its new glyphs. Refilled after a context loss.

#include "engine/display/text/GlyphAtlas.hpp"

#include <memory>
#include <vector>

namespace vesk::engine {

class Renderer;
class Texture;

class GlyphAtlasTextures {
public:
    explicit GlyphAtlasTextures(const GlyphAtlas& atlas) : atlas_(atlas) {}
    GlyphAtlasTextures(const GlyphAtlas&&) = delete;

    // The texture of a page, up to date with the atlas; null for a page that does not exist.
    [[nodiscard]] const Texture* page(Renderer& renderer, std::size_t index);

private:
    struct Page {
        std::shared_ptr<Texture> texture;
        std::weak_ptr<const void> context;
        std::uint64_t version = 0;
        std::uint64_t generation = 0;
        // The rows from the top that the texture holds; those below were never uploaded.
        std::size_t rows = 0;
    };
    enum class Upload { Changed, Fresh };
    // Uploads the rows changed since the page's last upload, or the run of rows down to the lowest
    // glyph into a texture whose rows hold nothing current (new, restored, or of an older
    // generation of the atlas).
    void upload(Page& page, std::size_t index, Upload what);

    const GlyphAtlas& atlas_;
    std::vector<Page> pages_;
    std::vector<std::uint8_t> bgra_;
};

} // namespace vesk::engine
