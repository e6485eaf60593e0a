#pragma once
// The texture source of an RQZ atlas picture: an empty BGRA texture of the header's size made on
// the first request, filled from the native loader's decoded pixels, and filled again after a GPU
// context loss in the same texture object.

#include "vesk/common/display/AssetServices.hpp"

#include "engine/timeline/TextureSource.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class Renderer;
} // namespace vesk::engine

namespace vesk::common {

class RqzAtlasSource : public engine::TextureSource {
public:
    static constexpr const char* SOURCE_TYPE_RQZ_URL = "sourceTypeRQZURL";

    RqzAtlasSource(std::string source, engine::Point textureSize, double textureScale,
                   engine::Renderer& renderer, AssetServices services, std::string format = "bgra");

    [[nodiscard]] std::string sourceType() const override { return SOURCE_TYPE_RQZ_URL; }
    [[nodiscard]] std::shared_ptr<engine::Texture> texture() override;
    [[nodiscard]] bool loading() const { return loading_; }

private:
    void loadPixels();
    void upload(const std::shared_ptr<BGRATextureData>& picture);
    void restore();

    engine::Renderer* renderer_;
    AssetServices services_;
    bool loading_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace vesk::common
