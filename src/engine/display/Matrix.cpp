/*
 * Works out the bounds of a mapped rectangle, the inverse of a transform and a rotation.
 */
#include "engine/display/Matrix.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::engine {

Rectangle Matrix::transform(const Rectangle& r) const
{
    // Rotation or shear can make any corner the extreme one: a unit square turned by 90 degrees
    // spans x from -1 to 0.
    const Point corners[] = {transform(Point{r.x, r.y}), transform(Point{r.right(), r.y}),
                             transform(Point{r.x, r.bottom()}), transform(Point{r.right(), r.bottom()})};
    float l = corners[0].x;
    float t = corners[0].y;
    float rt = l;
    float bt = t;
    for (const auto& p : corners) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        rt = std::max(rt, p.x);
        bt = std::max(bt, p.y);
    }
    return {l, t, rt - l, bt - t};
}

Matrix Matrix::inverted() const
{
    const float det = a * d - b * c;
    // Avoids dividing by zero; the result sends every point to (-tx, -ty).
    if (det == 0) {
        return {0, 0, 0, 0, -tx, -ty};
    }
    const float ia = d / det;
    const float ib = -b / det;
    const float ic = -c / det;
    const float id = a / det;
    // Undoes the translation after scaling: scale 2 with tx 10 gives ia 0.5 and a new tx of -5.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Matrix Matrix::rotation(float radians)
{
    const float cs = std::cos(radians);
    const float sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
}

} // namespace vesk::engine
