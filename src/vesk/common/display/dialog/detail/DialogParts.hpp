#pragma once
// The texts and buttons the dialogs draw in code: the app's font in white.

#include <cstdint>
#include <memory>
#include <string>

namespace vesk::engine {
class Button;
class GlowFilter;
class TextField;
class Texture;
} // namespace vesk::engine

namespace vesk::common::detail {

// A text field that takes no touches, centred both ways.
[[nodiscard]] std::shared_ptr<engine::TextField> makeDialogText(float width, float height,
                                                                const std::string& text, float size);
// A button with the label; the skin texture is its picture in every state (none: the theme's).
[[nodiscard]] std::shared_ptr<engine::Button>
makeDialogButton(const std::string& label, const std::shared_ptr<engine::Texture>& skin, float size);
// The strong 4-pixel glow around the dialogs' and rows' titles.
[[nodiscard]] std::shared_ptr<engine::GlowFilter> makeTitleGlow(std::uint32_t color);

} // namespace vesk::common::detail
