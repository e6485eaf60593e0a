#pragma once
// Builds a timeline bundle from a description: draws the placeholder art into one atlas per
// scale, bakes the keys into per-frame child states, and writes the bundle file and its
// atlas pictures into a folder.

#include "content/art/PicturePainter.hpp"
#include "content/timeline/BundleDescription.hpp"

#include "engine/timeline/BundleConfig.hpp"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vesk::content {

struct AtlasPicture {
    std::string fileName;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

struct BuiltBundle {
    engine::BundleConfig config;
    std::vector<AtlasPicture> atlases;
};

class BundleWriter {
public:
    // Throws vesk::engine::Error when the description is inconsistent (unknown art or clip,
    // keys out of order, frames out of range, or art with a picture and no painter).
    [[nodiscard]] static BuiltBundle build(const BundleDescription& description,
                                           const PicturePainter* painter = nullptr);
    // Writes name + ".tlb" and the atlas PNGs; returns the path of the bundle file.
    static std::filesystem::path write(const BundleDescription& description,
                                       const std::filesystem::path& folder,
                                       const PicturePainter* painter = nullptr);
};

} // namespace vesk::content
