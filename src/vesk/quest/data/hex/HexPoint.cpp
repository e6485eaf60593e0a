/*
 * Measures and rewrites axial hex addresses.
 */
#include "vesk/quest/data/hex/HexPoint.hpp"

#include <cstdlib>

namespace vesk::quest {

double HexPoint::distance(const HexPoint& a, const HexPoint& b)
{
    // The three cube differences add up to twice the steps: (0, 0) to (2, -1) gives 2 + 1 + 1 = 4,
    // so 2.
    const int steps = std::abs(a.q - b.q) + std::abs((a.q + a.r) - (b.q + b.r)) + std::abs(a.r - b.r);
    return steps / 2.0;
}

HexPoint& HexPoint::setTo(int newQ, int newR)
{
    q = newQ;
    r = newR;
    return *this;
}

HexPoint& HexPoint::setToPoint(const HexPoint& other)
{
    return setTo(other.q, other.r);
}

std::string HexPoint::toString() const
{
    return "Hex(" + std::to_string(q) + ", " + std::to_string(r) + ")";
}

} // namespace vesk::quest
