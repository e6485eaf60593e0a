#pragma once
// A picture on the overlay layer: decoded pixels drawn at one unit per pixel from the node's
// origin, scaled with the node and filtered when scaled.

#include "engine/display/Pixels.hpp"
#include "engine/overlay/OverlayObject.hpp"

namespace vesk::engine {

class OverlayPicture : public OverlayObject {
public:
    explicit OverlayPicture(Pixels pixels) : pixels_(std::move(pixels)) {}

    [[nodiscard]] const Pixels& pixels() const { return pixels_; }
    [[nodiscard]] float width() const { return static_cast<float>(pixels_.width) * scaleX; }
    [[nodiscard]] float height() const { return static_cast<float>(pixels_.height) * scaleY; }

private:
    Pixels pixels_;
};

} // namespace vesk::engine
