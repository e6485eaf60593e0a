#pragma once
// What the asset manager needs from the rest of the client: the native loader, 1 ms timers, GPU
// textures, sound decoding, the bitmap-font registry, the trace log and the error reporter.
// standard() wires the real ones; tests replace single members.

#include "vesk/common/display/BGRATextureData.hpp"
#include "vesk/common/display/IRawFileLoader.hpp"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace vesk::engine {
class Texture;
class Sound;
class BitmapFont;
class Juggler;
class AudioBackend;
class Renderer;
} // namespace vesk::engine

namespace vesk::common {

// What an address load delivers: the bytes, or nothing with the failure.
struct UrlLoadResult {
    std::optional<native::Bytes> bytes;
    // The "Content-Type" of an answer, lower case; empty for local files.
    std::string contentType;
    // The address was refused before anything was fetched.
    bool securityError = false;
    std::string error;
};

struct AssetServices {
    std::shared_ptr<IRawFileLoader> loader;
    // Calls the function once after the delay in milliseconds.
    std::function<void(std::function<void()>, double)> setTimeout;
    // A texture of the picture; throws on an upload failure.
    std::function<std::shared_ptr<engine::Texture>(const BGRATextureData&)> makeTexture;
    // A texture of the picture's size and scale, not yet filled; for asynchronous uploads.
    std::function<std::shared_ptr<engine::Texture>(const BGRATextureData&)> createTexture;
    // Starts an asynchronous upload into the texture; done(0) once it is ready, done(id) on a failure.
    std::function<void(engine::Texture&, const BGRATextureData&, std::function<void(int)>)>
        uploadTextureAsync;
    // True where uploads run asynchronously.
    std::function<bool()> asyncTextureEnabled;
    // Where stored sounds play; none plays nothing.
    std::shared_ptr<engine::AudioBackend> audio;
    // Refills an existing texture with a picture of its size.
    std::function<void(engine::Texture&, const BGRATextureData&)> uploadTexture;
    // True while the GPU context is lost.
    std::function<bool()> contextLost;
    std::function<std::shared_ptr<engine::Sound>(std::span<const std::uint8_t>, const std::string&)>
        decodeSound;
    // Decodes off the frame thread and hands the sound to the callback on it, in the order asked;
    // a decoding error is raised there and the callback is not called. Empty: decodeSound in place.
    std::function<void(native::Bytes, std::string, std::function<void(std::shared_ptr<engine::Sound>)>)>
        decodeSoundAsync;
    // Decodes PNG or JPEG bytes; throws on anything else.
    std::function<BGRATextureData(std::span<const std::uint8_t>)> decodePng;
    std::function<void(const std::string&, std::shared_ptr<const engine::BitmapFont>,
                       std::shared_ptr<engine::Texture>)>
        registerBitmapFont;
    std::function<void(const std::string&)> trace;
    // Fetches an address once; an address outside the allowed places is refused unread.
    std::function<void(const std::string&, std::function<void(UrlLoadResult)>)> loadUrl;

    // The real services over millisecond timers on the juggler, the renderer and the process's loader.
    [[nodiscard]] static AssetServices standard(engine::Juggler& juggler, engine::Renderer& renderer);
};

} // namespace vesk::common
