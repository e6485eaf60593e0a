#pragma once
// The app's theme over the kit's dark look: the half-black shade behind modal pop-ups, black list
// backgrounds, a red thumb on vertical list scroll bars, the banner list without a bar, and the
// app's font for every text.

#include "engine/ui/Theme.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace vesk::engine {
class DisplayObject;
class Renderer;
class Texture;
} // namespace vesk::engine

namespace vesk::common {

class VeskTheme : public engine::Theme {
public:
    static constexpr std::uint32_t BACKGROUND_COLOR = 0x000000;
    static constexpr const char* BANNER_LIST_NAME = "BannerList";
    static constexpr const char* RED_VERTICAL_SIMPLE_SCROLL_BAR_THUMB =
        "RED_VERTICAL_SIMPLE_SCROLL_BAR_THUMB";
    static constexpr std::uint32_t FOREGROUND_COLOR = 0xEF0B60;
    static constexpr std::uint32_t MODAL_OVERLAY_COLOR = 0x000000;
    static constexpr float MODAL_OVERLAY_ALPHA = 0.5F;
    static constexpr const char* NotoSans = "NotoSans";

    // The red thumb picture: its size and its slices from the top, in pixels.
    static constexpr int THUMB_WIDTH = 8;
    static constexpr int THUMB_HEIGHT = 24;
    static constexpr float THUMB_TOP_CAP = 5;
    static constexpr float THUMB_MIDDLE = 14;

    // Without a renderer the thumb has no texture and the bars keep the base look (layout tests).
    explicit VeskTheme(engine::Renderer* renderer);
    ~VeskTheme() override;

    // Makes the theme and installs it as the kit's theme.
    static std::shared_ptr<VeskTheme> install(engine::Renderer* renderer);

    // The red thumb, BGRA with straight alpha, drawn in code.
    [[nodiscard]] static std::vector<std::uint8_t> redThumbPixels();
    [[nodiscard]] const std::shared_ptr<engine::Texture>& redThumbTexture() const { return thumbTexture_; }
    // A thumb for a bar of that direction; none for horizontal bars, which keep the base thumb.
    [[nodiscard]] std::shared_ptr<engine::DisplayObject> makeScrollBarThumb(bool vertical) const;

private:
    [[nodiscard]] static std::shared_ptr<engine::DisplayObject>
    makeThumb(const std::shared_ptr<engine::Texture>& texture, bool vertical);
    void makeThumbTexture(engine::Renderer& renderer);
    void setListStyles();

    std::shared_ptr<engine::Texture> thumbTexture_;
};

} // namespace vesk::common
