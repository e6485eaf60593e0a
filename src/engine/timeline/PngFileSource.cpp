/*
 * Loads a PNG into a texture on the first request and hands out the same texture afterwards. The
 * file is read once for its size at construction and again for each upload, including the restore
 * callback, so it must stay in place.
 */
#include "engine/timeline/PngFileSource.hpp"

#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Texture.hpp"

#include <utility>

namespace vesk::engine {
namespace {

Point sizeOf(const std::filesystem::path& path)
{
    const Pixels pixels = PngFile::read(path);
    return {static_cast<float>(pixels.width), static_cast<float>(pixels.height)};
}

} // namespace

// The base is initialised before path_, so the path is still intact when its size is read.
PngFileSource::PngFileSource(Renderer& renderer, std::filesystem::path path)
    : TextureSource(path.string(), sizeOf(path)), renderer_(&renderer), path_(std::move(path))
{
}

std::vector<std::uint8_t> PngFileSource::readBgra(const std::filesystem::path& path)
{
    Pixels pixels = PngFile::read(path);
    // Swaps red and blue in each pixel: 10, 20, 30, 255 becomes 30, 20, 10, 255.
    for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) {
        std::swap(pixels.rgba[i], pixels.rgba[i + 2]);
    }
    return std::move(pixels.rgba);
}

std::shared_ptr<Texture> PngFileSource::texture()
{
    if (madeTexture()) {
        return madeTexture();
    }
    const std::vector<std::uint8_t> bgra = readBgra(path_);
    // An unset scale is -1 and counts as 1.
    const float scale = textureScale() > 0 ? static_cast<float>(textureScale()) : 1.0f;
    auto texture = Texture::fromBgra(*renderer_, bgra, static_cast<int>(textureSize().x),
                                     static_cast<int>(textureSize().y), scale);
    // The texture may outlive this source: the callback checks that both are still there.
    texture->setRestoreCallback([this, path = path_,
                                 root = std::weak_ptr<ConcreteTexture>(texture->rootPtr()),
                                 alive = std::weak_ptr<int>(alive_)] {
        const auto target = root.lock();
        if (!target) {
            return;
        }
        if (!alive.expired()) {
            setNotReady();
        }
        target->uploadBgra(readBgra(path));
        if (!alive.expired()) {
            complete();
        }
    });
    // Stored before complete(), so a listener calling texture() gets this one.
    setMadeTexture(texture);
    complete();
    return texture;
}

} // namespace vesk::engine
