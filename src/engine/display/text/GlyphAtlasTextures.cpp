#include "engine/display/text/GlyphAtlasTextures.hpp"

#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Texture.hpp"

namespace vesk::engine {

void GlyphAtlasTextures::upload(Page& page, std::size_t index)
{
    const AtlasPage& source = atlas_.pages()[index];
    bgra_.resize(source.pixels.size() * 4);
    for (std::size_t i = 0; i < source.pixels.size(); ++i) {
        bgra_[i * 4] = 255;
        bgra_[i * 4 + 1] = 255;
        bgra_[i * 4 + 2] = 255;
        bgra_[i * 4 + 3] = source.pixels[i];
    }
    page.texture->root().uploadBgra(bgra_);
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
    if (!page.texture || page.context.lock() != context) {
        const int size = atlas_.pageSize();
        page.texture = std::make_shared<Texture>(ConcreteTexture::create(renderer, size, size, 1, false));
        page.context = context;
        page.texture->setRestoreCallback([this, index] {
            if (index < pages_.size() && index < atlas_.pages().size()) {
                upload(pages_[index], index);
            }
        });
        upload(page, index);
    } else if (page.version != atlas_.pages()[index].version || page.generation != atlas_.generation()) {
        upload(page, index);
    }
    return page.texture.get();
}

} // namespace vesk::engine
