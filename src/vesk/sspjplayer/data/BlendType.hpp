#pragma once
// The colour-blend operation of a VCOL key. name() is "Mix", "Mul", "Add" or "Sub"; the accepted
// text forms are those names in lower case exactly.

#include "vesk/sspjplayer/data/EnumValue.hpp"

#include <array>
#include <string_view>

namespace vesk::sspjplayer {

class BlendType final : public EnumValue<BlendType> {
public:
    static const BlendType Mix;
    static const BlendType Mul;
    static const BlendType Add;
    static const BlendType Sub;
    static const std::array<const BlendType*, 4> VALUES;

    // Throws ArgumentError "Unknown blend type: " + text.
    [[nodiscard]] static const BlendType& parse(std::string_view text);

private:
    using EnumValue::EnumValue;
};

inline constexpr BlendType BlendType::Mix{0, "Mix"};
inline constexpr BlendType BlendType::Mul{1, "Mul"};
inline constexpr BlendType BlendType::Add{2, "Add"};
inline constexpr BlendType BlendType::Sub{3, "Sub"};
inline constexpr std::array<const BlendType*, 4> BlendType::VALUES{&Mix, &Mul, &Add, &Sub};

} // namespace vesk::sspjplayer
