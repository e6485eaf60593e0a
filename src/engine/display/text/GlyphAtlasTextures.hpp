#pragma once
// The GPU copies of the glyph atlas pages: each page becomes a white texture whose alpha is the
// glyph coverage; when a page changed only its changed rows are uploaded again. Refilled after a
// context loss.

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
    };
    // Uploads the whole page, or only the rows changed since the page's last upload.
    void upload(Page& page, std::size_t index, bool whole);

    const GlyphAtlas& atlas_;
    std::vector<Page> pages_;
    std::vector<std::uint8_t> bgra_;
};

} // namespace vesk::engine
