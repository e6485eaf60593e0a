#pragma once
// How a key leads to the next one. Text forms are the names in any case; an empty text is None.

#include "vesk/sspjplayer/data/EnumValue.hpp"

#include <array>
#include <string_view>

namespace vesk::sspjplayer {

class InterpolationType final : public EnumValue<InterpolationType> {
public:
    static const InterpolationType None;
    static const InterpolationType Linear;
    static const InterpolationType Hermite;
    static const InterpolationType Bezier;
    static const InterpolationType Acceleration;
    static const InterpolationType Deceleration;
    static const std::array<const InterpolationType*, 6> VALUES;

    // Throws ArgumentError "Unknown type: " + text.
    [[nodiscard]] static const InterpolationType& parse(std::string_view text);

private:
    using EnumValue::EnumValue;
};

inline constexpr InterpolationType InterpolationType::None{0, "None"};
inline constexpr InterpolationType InterpolationType::Linear{1, "Linear"};
inline constexpr InterpolationType InterpolationType::Hermite{2, "Hermite"};
inline constexpr InterpolationType InterpolationType::Bezier{3, "Bezier"};
inline constexpr InterpolationType InterpolationType::Acceleration{4, "Acceleration"};
inline constexpr InterpolationType InterpolationType::Deceleration{5, "Deceleration"};
inline constexpr std::array<const InterpolationType*, 6> InterpolationType::VALUES{
    &None, &Linear, &Hermite, &Bezier, &Acceleration, &Deceleration};

} // namespace vesk::sspjplayer
