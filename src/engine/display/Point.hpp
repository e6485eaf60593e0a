#pragma once
// A point or vector in 2D display space (design units unless said otherwise).

namespace vesk::engine {

struct Point {
    float x = 0;
    float y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

} // namespace vesk::engine
