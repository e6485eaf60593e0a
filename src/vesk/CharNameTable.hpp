#pragma once
// A table of six names indexed by main character id 1 to 6; any other index gives "".

#include <array>
#include <string_view>

namespace vesk {

class CharNameTable {
public:
    constexpr explicit CharNameTable(std::array<std::string_view, 6> names) : names_(names) {}

    [[nodiscard]] constexpr std::string_view operator[](int charId) const
    {
        return contains(charId) ? names_[static_cast<std::size_t>(charId - 1)] : std::string_view{};
    }
    [[nodiscard]] static constexpr bool contains(int charId) { return charId >= 1 && charId <= 6; }

private:
    std::array<std::string_view, 6> names_;
};

} // namespace vesk
