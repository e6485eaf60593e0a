#pragma once
// A 2D affine transform mapping (x, y) to (a x + c y + tx, b x + d y + ty).

#include "engine/display/Point.hpp"
#include "engine/display/Rectangle.hpp"

namespace vesk::engine {

struct Matrix {
    float a = 1;
    float b = 0;
    float c = 0;
    float d = 1;
    float tx = 0;
    float ty = 0;

    [[nodiscard]] Point transform(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Axis-aligned bounds of the transformed rectangle.
    [[nodiscard]] Rectangle transform(const Rectangle& r) const;
    [[nodiscard]] Matrix inverted() const;

    [[nodiscard]] static Matrix translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    [[nodiscard]] static Matrix scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    [[nodiscard]] static Matrix rotation(float radians);

    friend bool operator==(const Matrix&, const Matrix&) = default;
};

// outer * inner applies inner first, then outer.
[[nodiscard]] inline Matrix operator*(const Matrix& o, const Matrix& i)
{
    return {o.a * i.a + o.c * i.b, o.b * i.a + o.d * i.b,          o.a * i.c + o.c * i.d,
            o.b * i.c + o.d * i.d, o.a * i.tx + o.c * i.ty + o.tx, o.b * i.tx + o.d * i.ty + o.ty};
}

} // namespace vesk::engine
