/*
 * Turns a small style record into a ready text field, so a view states only what differs from the
 * defaults; font and touch handling are fixed in one place.
 */
#pragma once
// The plain NotoSans texts of the quest views: not touchable, empty until set.

#include "engine/display/text/TextField.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace vesk::quest::detail {

// Members left out keep these defaults: TextStyle{24} gives white, left-aligned, regular text of
// size 24, centred vertically.
struct TextStyle {
    float size = 20;
    std::uint32_t color = 0xFFFFFF;
    engine::HAlign align = engine::HAlign::Left;
    bool bold = false;
    engine::VAlign valign = engine::VAlign::Center;
};

inline std::shared_ptr<engine::TextField> makeText(float width, float height, const TextStyle& style,
                                                   std::string text = {})
{
    engine::TextFormat format;
    format.font = "NotoSans";
    format.size = style.size;
    format.color = style.color;
    format.bold = style.bold;
    format.horizontalAlign = style.align;
    format.verticalAlign = style.valign;
    auto field = std::make_shared<engine::TextField>(width, height, std::move(text), format);
    field->setTouchable(false);
    return field;
}

} // namespace vesk::quest::detail
