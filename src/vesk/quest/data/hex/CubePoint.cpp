/*
 * Reuses a cube point in place and gives its text form; setTo returns the same object for
 * chaining.
 */
#include "vesk/quest/data/hex/CubePoint.hpp"

namespace vesk::quest {

CubePoint& CubePoint::setTo(int newX, int newY, int newZ)
{
    x = newX;
    y = newY;
    z = newZ;
    return *this;
}

std::string CubePoint::toString() const
{
    return "Cube(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + ")";
}

} // namespace vesk::quest
