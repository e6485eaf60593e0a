#pragma once
// The axial address (q, r) of a board hex: r is the row, 0 at the top, and q the column
// coordinate that shifts by one every second row.

#include "vesk/quest/data/hex/CubePoint.hpp"

#include <string>

namespace vesk::quest {

class HexPoint {
public:
    int q = 0;
    int r = 0;

    constexpr HexPoint() = default;
    constexpr HexPoint(int q, int r) : q(q), r(r) {}

    // The number of hex steps between a and b.
    [[nodiscard]] static double distance(const HexPoint& a, const HexPoint& b);

    HexPoint& setTo(int newQ, int newR);
    HexPoint& setToPoint(const HexPoint& other);
    [[nodiscard]] CubePoint toCube() const { return {q, -q - r, r}; }
    [[nodiscard]] HexPoint clone() const { return *this; }
    [[nodiscard]] bool equals(const HexPoint* other) const { return other != nullptr && *this == *other; }
    // "Hex(q, r)", the form every grid error shows.
    [[nodiscard]] std::string toString() const;

    friend constexpr bool operator==(const HexPoint&, const HexPoint&) = default;
};

} // namespace vesk::quest
