#pragma once
// The texts and buttons the dialogs draw in code: the app's font in white.

#include <memory>
#include <string>

namespace vesk::engine {
class Button;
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

} // namespace vesk::common::detail
