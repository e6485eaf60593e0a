#pragma once
// How a part's pixels combine with what lies below. Text forms are the names in any case.

#include "vesk/sspjplayer/data/EnumValue.hpp"

#include <array>
#include <string_view>

namespace vesk::sspjplayer {

class AlphaBlendType final : public EnumValue<AlphaBlendType> {
public:
    static const AlphaBlendType Mix;
    static const AlphaBlendType Mul;
    static const AlphaBlendType Add;
    static const AlphaBlendType Sub;
    static const std::array<const AlphaBlendType*, 4> VALUES;

    // Throws ArgumentError "Unknown type: " + text, or an ArgumentError without text when empty.
    [[nodiscard]] static const AlphaBlendType& parse(std::string_view text);

private:
    using EnumValue::EnumValue;
};

inline constexpr AlphaBlendType AlphaBlendType::Mix{0, "Mix"};
inline constexpr AlphaBlendType AlphaBlendType::Mul{1, "Mul"};
inline constexpr AlphaBlendType AlphaBlendType::Add{2, "Add"};
inline constexpr AlphaBlendType AlphaBlendType::Sub{3, "Sub"};
inline constexpr std::array<const AlphaBlendType*, 4> AlphaBlendType::VALUES{&Mix, &Mul, &Add, &Sub};

} // namespace vesk::sspjplayer
