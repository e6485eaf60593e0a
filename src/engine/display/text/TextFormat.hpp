#pragma once
// How a text is drawn: font name, size, colour, alignment, line spacing and kerning.

#include "engine/display/text/RichText.hpp"

#include <cstdint>
#include <string>

namespace vesk::engine {

inline constexpr const char* kDefaultFontName = "NotoSans";

struct TextFormat {
    std::string font = kDefaultFontName; // a registered font or bitmap font
    float size = 12;                     // design units; for a bitmap font <= 0 means its own size
    std::uint32_t color = 0x000000;      // 0xRRGGBB; bitmap fonts are tinted by it (white keeps them)
    bool bold = false;
    HAlign horizontalAlign = HAlign::Center;
    VAlign verticalAlign = VAlign::Center;
    float leading = 0; // extra space between lines
    bool kerning = true;

    bool operator==(const TextFormat&) const = default;
};

} // namespace vesk::engine
