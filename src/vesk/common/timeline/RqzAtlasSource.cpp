/*
 * Hands out a texture at once and fills it later: texture() creates it empty and calls
 * loadPixels(), whose callback checks the decoded picture and passes it to upload(), which ends in
 * complete(). The texture's restore callback runs restore(), which goes through loadPixels()
 * again. These callbacks can outlive the source, so each holds a weak pointer to alive_ and does
 * nothing once that is gone. loading_ stays set from the request to the finished upload, including
 * any wait for a lost context.
 */
#include "vesk/common/timeline/RqzAtlasSource.hpp"

#include "vesk/io/NativeConstants.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Texture.hpp"

#include <vector>

namespace vesk::common {

RqzAtlasSource::RqzAtlasSource(std::string source, engine::Point textureSize, double textureScale,
                               engine::Renderer& renderer, AssetServices services, std::string format)
    : TextureSource(std::move(source), textureSize, std::move(format)), renderer_(&renderer),
      services_(std::move(services))
{
    setTextureScale(textureScale);
}

std::shared_ptr<engine::Texture> RqzAtlasSource::texture()
{
    if (madeTexture()) {
        return madeTexture();
    }
    // A scale of 0 or less counts as 1.
    const double scale = textureScale() > 0 ? textureScale() : 1.0;
    auto root =
        engine::ConcreteTexture::create(*renderer_, static_cast<int>(textureSize().x),
                                        static_cast<int>(textureSize().y), static_cast<float>(scale), false);
    auto made = std::make_shared<engine::Texture>(std::move(root));
    made->setRestoreCallback([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) {
            restore();
        }
    });
    // Stored before the load starts, since upload() reaches the texture through madeTexture().
    setMadeTexture(made);
    loadPixels();
    return made;
}

void RqzAtlasSource::loadPixels()
{
    // A restore during a running load stops here; the pixels of that load then fill the texture.
    if (loading_) {
        return;
    }
    loading_ = true;
    const std::string path = source();
    services_.loader->load(path, io::NativeConstants::FILE_TYPE_RQZ,
                           [this, alive = std::weak_ptr<int>(alive_), path](RawLoadResult&& result) {
                               if (!alive.lock()) {
                                   return;
                               }
                               if (result.refused) {
                                   loading_ = false;
                                   throw engine::Error("Can't execute asyncload file: " + path);
                               }
                               // Four bytes per pixel: a 512 x 256 picture must bring 524288
                               // bytes. Its sides must also equal textureSize(), from which the
                               // texture was created.
                               const bool matches =
                                   result.width == static_cast<int>(textureSize().x) &&
                                   result.height == static_cast<int>(textureSize().y) &&
                                   result.data.size() == static_cast<std::size_t>(result.width) *
                                                             static_cast<std::size_t>(result.height) * 4U;
                               if (result.errorNumber != 0 || !matches) {
                                   // Cleared before the throw, so that a later loadPixels() can
                                   // ask again.
                                   loading_ = false;
                                   throw engine::Error("Can't load file: " + path);
                               }
                               auto picture = std::make_shared<BGRATextureData>();
                               picture->data = std::move(result.data);
                               picture->width = result.width;
                               picture->height = result.height;
                               upload(picture);
                           });
}

void RqzAtlasSource::upload(const std::shared_ptr<BGRATextureData>& picture)
{
    if (services_.contextLost && services_.contextLost()) {
        // The timer's function holds `picture`, so the decoded pixels outlast the wait and needn't
        // be loaded again.
        services_.setTimeout(
            [this, alive = std::weak_ptr<int>(alive_), picture] {
                if (alive.lock()) {
                    upload(picture);
                }
            },
            1.0);
        return;
    }
    madeTexture()->root().uploadBgra(picture->data);
    picture->dispose();
    loading_ = false;
    complete();
}

void RqzAtlasSource::restore()
{
    const auto& root = madeTexture()->root();
    const std::vector<std::uint8_t> clear(
        static_cast<std::size_t>(root.pixelWidth()) * static_cast<std::size_t>(root.pixelHeight()) * 4U, 0);
    madeTexture()->root().uploadBgra(clear);
    // Comes before loadPixels(), or a load that ended at once would have its completion undone.
    setNotReady();
    loadPixels();
}

} // namespace vesk::common
