/*
 * Keeps one texture per atlas page in step with the atlas. page() compares the renderer context,
 * the atlas generation and the page version, in that order, and has upload() send only the rows
 * needed. The conversion buffer is shared by all uploads and keeps its capacity between them.
 */
#include "engine/display/text/GlyphAtlasTextures.hpp"

#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Texture.hpp"

#include <algorithm>
#include <span>

namespace vesk::engine {

void GlyphAtlasTextures::upload(Page& page, std::size_t index, Upload what)
{
    const AtlasPage& source = atlas_.pages()[index];
    const auto size = static_cast<std::size_t>(atlas_.pageSize());
    if (what != Upload::Changed) {
        page.rows = 0;
    }
    // Row versions start at 0 and the first write makes them 1, so comparing with 0 selects every
    // row ever written.
    const std::uint64_t since = what == Upload::Fresh ? 0 : page.version;
    std::size_t first = size;
    std::size_t end = 0;
    for (std::size_t row = 0; row < size; ++row) {
        if (source.rowVersions[row] > since) {
            first = std::min(first, row);
            end = row + 1;
        }
    }
    // The texture keeps holding a run of rows from the top, padding below the glyphs included.
    if (first < end) {
        // Starting no lower than the rows already held closes any gap. With 21 rows held and
        // changes in rows 40 to 59, rows 21 to 60 are sent, the last one being padding.
        first = std::min(first, page.rows);
        end = std::min(size, end + GlyphAtlas::PADDING);
    }
    if (first < end) {
        const std::span<const std::uint8_t> rows(source.pixels.data() + first * size, (end - first) * size);
        bgra_.resize(rows.size() * 4);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            bgra_[i * 4] = 255;
            bgra_[i * 4 + 1] = 255;
            bgra_[i * 4 + 2] = 255;
            bgra_[i * 4 + 3] = rows[i];
        }
        page.texture->root().uploadBgraRows(bgra_, static_cast<int>(first), static_cast<int>(end - first));
        page.rows = std::max(page.rows, end);
    }
    page.version = source.version;
    page.generation = atlas_.generation();
}

const Texture* GlyphAtlasTextures::page(Renderer& renderer, std::size_t index)
{
    if (index >= atlas_.pages().size()) {
        return nullptr;
    }
    if (pages_.size() <= index) {
        pages_.resize(index + 1);
    }
    Page& page = pages_[index];
    const std::shared_ptr<const void> context = renderer.context();
    // An expired context locks to null and so differs from a live one; the texture is then created
    // anew.
    if (!page.texture || page.context.lock() != context) {
        const int size = atlas_.pageSize();
        page.texture = std::make_shared<Texture>(ConcreteTexture::create(renderer, size, size, 1, false));
        page.context = context;
        // The callback captures the index, not the Page, because resizing pages_ moves its
        // elements. The bounds are checked as the atlas may have fewer pages by the time of a
        // restore.
        page.texture->setRestoreCallback([this, index] {
            if (index < pages_.size() && index < atlas_.pages().size()) {
                upload(pages_[index], index, Upload::Fresh);
            }
        });
        upload(page, index, Upload::Fresh);
    } else if (page.generation != atlas_.generation()) {
        // Tested before the version, since after a restart a page can reach the same version
        // number with other glyphs.
        upload(page, index, Upload::Fresh);
    } else if (page.version != atlas_.pages()[index].version) {
        upload(page, index, Upload::Changed);
    }
    return page.texture.get();
}

} // namespace vesk::engine
