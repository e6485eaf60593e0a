#pragma once
// The start-up overlay's small bar: a half-transparent black rounded frame and a grey gradient
// bar inside it whose horizontal scale is the ratio.

#include "engine/overlay/OverlayObject.hpp"

#include <memory>

namespace vesk::engine {
class OverlayShape;
}

namespace vesk::boot::native2d {

class ProgressBar : public engine::OverlayObject {
public:
    static constexpr float CORNER = 0.2F;
    static constexpr std::uint32_t FRAME_RGB = 0x000000;
    static constexpr float FRAME_ALPHA = 0.5F;
    static constexpr std::uint32_t TOP_RGB = 0xEEEEEE;
    static constexpr std::uint32_t BOTTOM_RGB = 0xAAAAAA;

    ProgressBar(float width, float height);

    // The bar's horizontal scale, 0 (empty) to 1 (full).
    [[nodiscard]] float ratio() const;
    // Clamped to [0, 1]; not-a-number reads as 0.
    void setRatio(float value);
    void dispose() {}

    [[nodiscard]] const engine::OverlayShape& frame() const { return *frame_; }
    [[nodiscard]] const engine::OverlayShape& bar() const { return *bar_; }

private:
    std::shared_ptr<engine::OverlayShape> frame_;
    std::shared_ptr<engine::OverlayShape> bar_;
};

} // namespace vesk::boot::native2d
