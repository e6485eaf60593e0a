#pragma once
// The story texts' look, shared by the HUD's text box and the back-log: white "NotoSans" from the
// top left, 8 units of extra line spacing and no kerning.

#include "engine/display/text/TextFormat.hpp"

namespace vesk::adventure::display::detail {

[[nodiscard]] inline engine::TextFormat storyTextFormat(float size)
{
    engine::TextFormat format;
    format.size = size;
    format.color = 0xFFFFFF;
    format.leading = 8;
    format.kerning = false;
    format.horizontalAlign = engine::HAlign::Left;
    format.verticalAlign = engine::VAlign::Top;
    return format;
}

} // namespace vesk::adventure::display::detail
