/*
 * Holds the made texture and announces when it is ready.
 */
#include "engine/timeline/TextureSource.hpp"

#include "engine/display/Texture.hpp"

#include <utility>

namespace vesk::engine {

TextureSource::TextureSource(std::string source, Point textureSize, std::string format)
    : source_(std::move(source)), textureSize_(textureSize), format_(std::move(format))
{
}

TextureSource::~TextureSource() = default;

void TextureSource::complete()
{
    // Set before the event, so listeners already see ready() as true.
    ready_ = true;
    dispatchEventWith(TEXTURE_READY);
}

void TextureSource::setMadeTexture(std::shared_ptr<Texture> texture)
{
    texture_ = std::move(texture);
}

} // namespace vesk::engine
