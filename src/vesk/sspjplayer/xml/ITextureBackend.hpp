#pragma once
// What the cell-map loader needs of the display layer to turn decoded pixels into textures:
// the context state, the size limit, empty BGRA rectangle textures, synchronous and asynchronous
// uploads, clearing and the restore action run after a lost GPU context.

#include "engine/display/TextureOptions.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace vesk::engine {
class Texture;
}

namespace vesk::sspjplayer {

class ITextureBackend {
public:
    // The asynchronous upload error that is retried synchronously and counted as a success.
    static constexpr int UPLOAD_RETRY_ERROR = 3790;

    virtual ~ITextureBackend() = default;

    // True while the GPU context is lost; uploads then wait.
    [[nodiscard]] virtual bool contextLost() const = 0;
    // The largest side in pixels.
    [[nodiscard]] virtual int maxTextureSize() const = 0;
    // An empty BGRA rectangle texture, straight alpha, no mipmaps, layout size = pixels / scale.
    // Of the options only render-to-texture and repeat apply.
    [[nodiscard]] virtual std::shared_ptr<engine::Texture>
    createTexture(int width, int height, double scale, const engine::TextureOptions& options) = 0;
    // Fills the texture with width x height x 4 BGRA bytes, rows top first.
    virtual void upload(engine::Texture& texture, std::span<const std::uint8_t> bgra) = 0;
    // Starts an upload whose end arrives later: `done(0)` for "textureReady", else the error id.
    // The bytes must stay alive until then.
    virtual void uploadAsync(engine::Texture& texture, std::span<const std::uint8_t> bgra,
                             std::function<void(int errorId)> done) = 0;
    // Makes the texture show nothing until it is filled again.
    virtual void clear(engine::Texture& texture) = 0;
    // Runs after a lost context was restored and the texture has storage again; empty removes it.
    virtual void setRestoreAction(engine::Texture& texture, std::function<void()> action) = 0;
};

} // namespace vesk::sspjplayer
