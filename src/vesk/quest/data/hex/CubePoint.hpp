#pragma once
// A board hex in cube coordinates: hex (q, r) is (q, -q - r, r).

#include <string>

namespace vesk::quest {

class CubePoint {
public:
    int x = 0;
    int y = 0;
    int z = 0;

    constexpr CubePoint() = default;
    constexpr CubePoint(int x, int y, int z) : x(x), y(y), z(z) {}

    CubePoint& setTo(int newX, int newY, int newZ);
    // "Cube(x, y, z)".
    [[nodiscard]] std::string toString() const;

    friend constexpr bool operator==(const CubePoint&, const CubePoint&) = default;
};

} // namespace vesk::quest
