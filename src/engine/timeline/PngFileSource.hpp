#pragma once
// The texture source of a PNG atlas picture on disk: decoded and uploaded on the first
// request, ready at once; read again from the file after a GPU context loss.

#include "engine/timeline/TextureSource.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace vesk::engine {

class Renderer;

class PngFileSource : public TextureSource {
public:
    // Reads the size from the file's header; throws PngError when it is no PNG.
    PngFileSource(Renderer& renderer, std::filesystem::path path);

    [[nodiscard]] std::string sourceType() const override { return SOURCE_TYPE_PNG_URL; }
    [[nodiscard]] std::shared_ptr<Texture> texture() override;

private:
    [[nodiscard]] static std::vector<std::uint8_t> readBgra(const std::filesystem::path& path);

    Renderer* renderer_;
    std::filesystem::path path_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace vesk::engine
