#include "vesk/common/display/AssetServices.hpp"

#include "vesk/common/display/AsyncRawFileLoader.hpp"
#include "vesk/external/NativeUtil.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/text/FontRegistry.hpp"
#include "engine/sound/Sound.hpp"
#include "engine/sound/SoundDecoder.hpp"

#include <png.h>

namespace vesk::common {
namespace {

BGRATextureData decodePngBytes(std::span<const std::uint8_t> bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        throw engine::Error(std::string("Can't decode PNG: ") + image.message);
    }
    image.format = PNG_FORMAT_BGRA;
    BGRATextureData picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.data.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.data.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        throw engine::Error(std::string("Can't decode PNG: ") + image.message);
    }
    return picture;
}

} // namespace

AssetServices AssetServices::standard(engine::Juggler& juggler, engine::Renderer& renderer)
{
    AssetServices services;
    services.loader = std::make_shared<AsyncRawFileLoader>(external::NativeUtil::getInstance());
    services.setTimeout = [&juggler](std::function<void()> callback, double milliseconds) {
        juggler.delayCall(std::move(callback), milliseconds / 1000.0);
    };
    services.makeTexture = [&renderer](const BGRATextureData& picture) {
        return engine::Texture::fromBgra(renderer, picture.data, picture.width, picture.height,
                                         static_cast<float>(picture.scale));
    };
    services.uploadTexture = [](engine::Texture& texture, const BGRATextureData& picture) {
        texture.root().uploadBgra(picture.data);
    };
    services.contextLost = [] { return false; };
    auto decoder = std::make_shared<engine::SoundDecoder>();
    services.decodeSound = [decoder](std::span<const std::uint8_t> bytes, const std::string& name) {
        return std::const_pointer_cast<engine::Sound>(decoder->decode(bytes, name));
    };
    services.decodePng = decodePngBytes;
    services.registerBitmapFont = [](const std::string& name, std::shared_ptr<const engine::BitmapFont> font,
                                     std::shared_ptr<engine::Texture> page) {
        engine::FontRegistry::shared().registerBitmapFont(name, std::move(font), std::move(page));
    };
    return services;
}

} // namespace vesk::common
