#pragma once
// The cell-map textures on the display layer's renderer. The renderer rebuilds its context
// within a loss and then runs each texture's restore action, so it never reports a lost context;
// uploads are synchronous, and an asynchronous upload reports its end at once.

#include "vesk/sspjplayer/xml/ITextureBackend.hpp"

namespace vesk::engine {
class Renderer;
}

namespace vesk::sspjplayer {

class RendererTextureBackend final : public ITextureBackend {
public:
    explicit RendererTextureBackend(engine::Renderer& renderer) : renderer_(renderer) {}

    [[nodiscard]] bool contextLost() const override { return false; }
    [[nodiscard]] int maxTextureSize() const override;
    [[nodiscard]] std::shared_ptr<engine::Texture>
    createTexture(int width, int height, double scale, const engine::TextureOptions& options) override;
    void upload(engine::Texture& texture, std::span<const std::uint8_t> bgra) override;
    void uploadAsync(engine::Texture& texture, std::span<const std::uint8_t> bgra,
                     std::function<void(int errorId)> done) override;
    void clear(engine::Texture& texture) override;
    void setRestoreAction(engine::Texture& texture, std::function<void()> action) override;

private:
    engine::Renderer& renderer_;
};

} // namespace vesk::sspjplayer
