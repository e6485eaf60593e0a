/*
 * Fills textures through the renderer's root textures, with each upload finished before the call
 * returns.
 */
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"

#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Texture.hpp"

#include <vector>

namespace vesk::sspjplayer {

int RendererTextureBackend::maxTextureSize() const
{
    return renderer_.maxTextureSize();
}

std::shared_ptr<engine::Texture> RendererTextureBackend::createTexture(int width, int height, double scale,
                                                                       const engine::TextureOptions& options)
{
    // Render-to-texture is only a hint for the driver here: these textures are filled by upload.
    (void)options;
    auto root = engine::ConcreteTexture::create(renderer_, width, height, static_cast<float>(scale), false);
    return std::make_shared<engine::Texture>(std::move(root));
}

void RendererTextureBackend::upload(engine::Texture& texture, std::span<const std::uint8_t> bgra)
{
    texture.root().uploadBgra(bgra);
}

void RendererTextureBackend::uploadAsync(engine::Texture& texture, std::span<const std::uint8_t> bgra,
                                         std::function<void(int errorId)> done)
{
    // The callback runs inside this call, so a caller must have its state ready before it starts
    // the upload. If upload throws, done is not called and the exception reaches the caller.
    upload(texture, bgra);
    done(0);
}

void RendererTextureBackend::clear(engine::Texture& texture)
{
    engine::ConcreteTexture& root = texture.root();
    // The buffer covers the root's real pixels, not its scaled size: 4 x 2 pixels take 32 zero
    // bytes. Widening each factor first keeps the product out of int arithmetic.
    const std::vector<std::uint8_t> transparent(
        static_cast<std::size_t>(root.pixelWidth()) * static_cast<std::size_t>(root.pixelHeight()) * 4, 0);
    root.uploadBgra(transparent);
}

void RendererTextureBackend::setRestoreAction(engine::Texture& texture, std::function<void()> action)
{
    texture.setRestoreCallback(std::move(action));
}

} // namespace vesk::sspjplayer
