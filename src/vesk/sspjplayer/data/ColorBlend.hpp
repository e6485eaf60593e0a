#pragma once
// The value of a VCOL key: a colour blended into the part's image with a strength.

#include "vesk/sspjplayer/data/BlendType.hpp"

#include <pugixml.hpp>

#include <cstdint>

namespace vesk::sspjplayer {

class ColorBlend {
public:
    ColorBlend(const BlendType& blendType, bool isWholeTarget, std::uint32_t color, double rate)
        : blendType_(&blendType), isWholeTarget_(isWholeTarget), color_(color), rate_(rate)
    {
    }

    // From a key's "value" element. Throws ArgumentError "Unknown blend type: " + text.
    [[nodiscard]] static ColorBlend parse(const pugi::xml_node& value);

    [[nodiscard]] const BlendType& blendType() const { return *blendType_; }
    // False for the per-corner form, which is kept and not drawn.
    [[nodiscard]] bool isWholeTarget() const { return isWholeTarget_; }
    // 0xAARRGGBB.
    [[nodiscard]] std::uint32_t color() const { return color_; }
    [[nodiscard]] double rate() const { return rate_; }
    // The colour with the rate folded in, each channel rounded half up.
    [[nodiscard]] std::uint32_t effectiveColor() const;

    [[nodiscard]] bool equals(const ColorBlend& other) const { return *this == other; }
    friend bool operator==(const ColorBlend&, const ColorBlend&) = default;

private:
    const BlendType* blendType_;
    bool isWholeTarget_;
    std::uint32_t color_;
    double rate_;
};

} // namespace vesk::sspjplayer
