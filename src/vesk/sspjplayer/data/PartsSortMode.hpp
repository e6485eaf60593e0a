#pragma once
// How an animation orders its parts when drawing: by priority keys or by depth. Text forms are
// "prio" and "z" exactly.

#include "vesk/sspjplayer/data/EnumValue.hpp"

#include <array>
#include <string_view>

namespace vesk::sspjplayer {

class PartsSortMode final : public EnumValue<PartsSortMode> {
public:
    static const PartsSortMode PRIO;
    static const PartsSortMode Z;
    static const std::array<const PartsSortMode*, 2> VALUES;

    // Throws ArgumentError "Unknown mode: " + text.
    [[nodiscard]] static const PartsSortMode& parse(std::string_view text);

private:
    using EnumValue::EnumValue;
};

inline constexpr PartsSortMode PartsSortMode::PRIO{0, "PRIO"};
inline constexpr PartsSortMode PartsSortMode::Z{1, "Z"};
inline constexpr std::array<const PartsSortMode*, 2> PartsSortMode::VALUES{&PRIO, &Z};

} // namespace vesk::sspjplayer
