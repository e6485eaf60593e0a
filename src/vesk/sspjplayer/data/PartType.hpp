#pragma once
// The kind of a part of a pack's part tree: a null (grouping) part, an image, a text or a nested
// animation instance. Text forms are the lower-case names exactly.

#include "vesk/sspjplayer/data/EnumValue.hpp"

#include <array>
#include <string_view>

namespace vesk::sspjplayer {

class PartType final : public EnumValue<PartType> {
public:
    static const PartType Null;
    static const PartType Normal;
    static const PartType Text;
    static const PartType Instance;
    static const std::array<const PartType*, 4> VALUES;

    // Throws ArgumentError "Unknown type: " + text.
    [[nodiscard]] static const PartType& parse(std::string_view text);

private:
    using EnumValue::EnumValue;
};

inline constexpr PartType PartType::Null{0, "Null"};
inline constexpr PartType PartType::Normal{1, "Normal"};
inline constexpr PartType PartType::Text{2, "Text"};
inline constexpr PartType PartType::Instance{3, "Instance"};
inline constexpr std::array<const PartType*, 4> PartType::VALUES{&Null, &Normal, &Text, &Instance};

} // namespace vesk::sspjplayer
