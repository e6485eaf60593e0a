#pragma once
// A picture on the overlay layer: decoded straight-alpha BGRA pixels drawn at one unit per pixel
// from the node's origin, scaled with the node and filtered when scaled.

#include "engine/overlay/OverlayObject.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace vesk::engine {

class OverlayPicture : public OverlayObject {
public:
    // Rows top first; fewer than width x height x 4 bytes show nothing.
    OverlayPicture(int width, int height, std::vector<std::uint8_t> bgra)
        : pixelWidth_(width), pixelHeight_(height),
          bgra_(std::make_shared<const std::vector<std::uint8_t>>(std::move(bgra)))
    {
    }

    [[nodiscard]] int pixelWidth() const { return pixelWidth_; }
    [[nodiscard]] int pixelHeight() const { return pixelHeight_; }
    // Shared with the texture that shows them, which uploads them again after a context loss.
    [[nodiscard]] const std::shared_ptr<const std::vector<std::uint8_t>>& bgra() const { return bgra_; }
    [[nodiscard]] float width() const { return static_cast<float>(pixelWidth_) * scaleX; }
    [[nodiscard]] float height() const { return static_cast<float>(pixelHeight_) * scaleY; }

private:
    int pixelWidth_;
    int pixelHeight_;
    std::shared_ptr<const std::vector<std::uint8_t>> bgra_;
};

} // namespace vesk::engine
