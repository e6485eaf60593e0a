/*
 * Keeps a quad's corners and texture mapping in step with its texture. The constructor and later
 * changes share setTexture, which stores the shared pointer, gives the base class a raw one and
 * lays the vertices out again. Moved corners are therefore lost when the texture changes.
 */
#include "engine/display/Image.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Texture.hpp"

namespace vesk::engine {

Image::Image(std::shared_ptr<Texture> texture) : Quad(0, 0)
{
    setTexture(std::move(texture));
}

void Image::setTexture(std::shared_ptr<Texture> texture)
{
    if (!texture) {
        throw Error("Image: texture is null");
    }
    texture_ = std::move(texture);
    setTexturePtr(texture_.get());
    resetGeometry();
}

void Image::resetGeometry()
{
    const Texture& t = *texture_;
    const auto& frame = t.frame();
    // The offset is negated: a frame x of -5 puts the left edge at 5.
    const float left = frame ? -frame->x : 0;
    const float top = frame ? -frame->y : 0;
    setRectangle(left, top, t.region().width, t.region().height);
    // Must follow setRectangle, which resets the mapping to 0..1.
    setUvAt(0, t.rootUv({0, 0}));
    setUvAt(1, t.rootUv({1, 0}));
    setUvAt(2, t.rootUv({0, 1}));
    setUvAt(3, t.rootUv({1, 1}));
}

Rectangle Image::localBounds() const
{
    const auto& frame = texture_->frame();
    if (frame) {
        return Quad::localBounds().united({0, 0, frame->width, frame->height});
    }
    return Quad::localBounds();
}

void Image::dispose()
{
    Quad::dispose();
}

} // namespace vesk::engine
