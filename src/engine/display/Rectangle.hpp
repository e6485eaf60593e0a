/*
 * Tests and combines axis-aligned areas, with a width or height of zero or less counting as empty.
 * An intersection without overlap yields such an empty area, which united then ignores.
 */
#pragma once
// An axis-aligned rectangle: left/top corner plus size.

#include "engine/display/Point.hpp"

#include <algorithm>

namespace vesk::engine {

struct Rectangle {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    [[nodiscard]] float right() const { return x + width; }
    [[nodiscard]] float bottom() const { return y + height; }
    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
    [[nodiscard]] bool contains(Point p) const
    {
        // Right and bottom edges are excluded, so a point on the border of two adjoining
        // rectangles belongs to one of them.
        return p.x >= x && p.y >= y && p.x < right() && p.y < bottom();
    }

    [[nodiscard]] Rectangle intersection(const Rectangle& o) const
    {
        const float l = std::max(x, o.x);
        const float t = std::max(y, o.y);
        const float r = std::min(right(), o.right());
        const float b = std::min(bottom(), o.bottom());
        // Clamps the size to zero: spans 0..10 and 20..30 give l = 20 and r = 10, hence width 0 at
        // 20.
        return r > l && b > t ? Rectangle{l, t, r - l, b - t} : Rectangle{l, t, 0, 0};
    }
    [[nodiscard]] Rectangle united(const Rectangle& o) const
    {
        // Otherwise a default rectangle would stretch the union to the origin.
        if (empty()) {
            return o;
        }
        if (o.empty()) {
            return *this;
        }
        const float l = std::min(x, o.x);
        const float t = std::min(y, o.y);
        return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
    }

    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

} // namespace vesk::engine
