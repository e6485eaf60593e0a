/*
 * Draws shapes into a straight-alpha buffer of four bytes a pixel, rows from the top. Each fill or
 * outline supplies a bounding box and inside tests to fillShape, which finds how much of each
 * pixel is covered; blend then composites the colour and applies the clip. Masks go directly to
 * blend, while place copies bytes past both. The exports build new buffers and leave the canvas
 * unchanged.
 */
#include "content/art/Canvas.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vesk::content {
namespace {

// Samples per axis, so coverage on an edge pixel moves in steps of 1/16.
constexpr int kSamples = 4;

bool insideRoundRect(const Box& b, double radius, double x, double y)
{
    // Right and bottom edges count as outside, so adjoining boxes never both claim a point. Pixels
    // along those edges fail the four-corner shortcut and get sampled, but can still reach 16 hits
    // of 16.
    if (x < b.x || y < b.y || x >= b.x + b.w || y >= b.y + b.h) {
        return false;
    }
    // A radius above half the shorter side is cut to that half, which also keeps the clamp bounds
    // below in order.
    const double r = std::clamp(radius, 0.0, std::min(b.w, b.h) / 2);
    // (cx, cy) is the nearest point of the box shrunk by r, so only corner zones measure a real
    // distance. In a 10 x 10 box with radius 3, (1, 1) is 8 squared units from (3, 3) and lies
    // inside, as 8 <= 9; (0.5, 0.5) gives 12.5 and lies outside.
    const double cx = std::clamp(x, b.x + r, b.x + b.w - r);
    const double cy = std::clamp(y, b.y + r, b.y + b.h - r);
    const double dx = x - cx;
    const double dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

bool insideEllipse(const Box& b, double x, double y)
{
    // Prevents a division by zero, and makes an inner ellipse shrunk to nothing no hole at all.
    if (b.w <= 0 || b.h <= 0) {
        return false;
    }
    const double dx = (x - b.x) / b.w - 0.5;
    const double dy = (y - b.y) / b.h - 0.5;
    return dx * dx + dy * dy <= 0.25;
}

// On the inner side of every edge (or on it), whichever way the corners wind.
bool insideConvex(const std::vector<Vertex>& corners, double x, double y)
{
    // Remembers the first side that is not zero; a later corner pair giving the opposite side puts
    // the point outside. Points exactly on an edge line give 0 and decide nothing.
    int sign = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vertex& a = corners[i];
        const Vertex& b = corners[(i + 1) % corners.size()];
        const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        const int side = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (side != 0 && sign != 0 && side != sign) {
            return false;
        }
        sign = side != 0 ? side : sign;
    }
    return corners.size() >= 3;
}

Box boundsOf(const std::vector<Vertex>& corners)
{
    if (corners.empty()) {
        return {};
    }
    double x0 = corners.front().x, y0 = corners.front().y, x1 = x0, y1 = y0;
    for (const Vertex& v : corners) {
        x0 = std::min(x0, v.x);
        y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool noHole(double, double)
{
    return false;
}

Box inset(const Box& b, double by)
{
    // Sizes stop at zero, and a box of zero size contains no point, so an outline thicker than the
    // shape comes out solid.
    return {b.x + by, b.y + by, std::max(0.0, b.w - 2 * by), std::max(0.0, b.h - 2 * by)};
}

std::uint8_t mix(std::uint8_t a, std::uint8_t b, double t)
{
    // The bytes widen to int before subtracting, so a falling channel works: 200 to 100 at 0.25
    // gives 175.
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

Rgba colourAt(const Fill& fill, const Box& box, double x, double y)
{
    const double span = fill.vertical ? box.h : box.w;
    const double at = fill.vertical ? y - box.y : x - box.x;
    // Clamped because an edge pixel's centre may lie outside the box; a box without extent takes
    // the first colour.
    const double t = span > 0 ? std::clamp(at / span, 0.0, 1.0) : 0.0;
    return {mix(fill.from[0], fill.to[0], t), mix(fill.from[1], fill.to[1], t),
            mix(fill.from[2], fill.to[2], t), mix(fill.from[3], fill.to[3], t)};
}

} // namespace

Canvas::Canvas(int width, int height) : width_(width), height_(height)
{
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        throw std::invalid_argument("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels (1..8192 each way)");
    }
    // Starts with all bytes zero, which is fully transparent. The size check above comes first and
    // limits this to 8192 * 8192 * 4 bytes.
    rgba_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
}

Canvas Canvas::fromRgba(int width, int height, std::vector<std::uint8_t> rgba)
{
    Canvas canvas(width, height);
    if (rgba.size() != canvas.rgba_.size()) {
        throw std::invalid_argument("pixel rows of the wrong size");
    }
    canvas.rgba_ = std::move(rgba);
    return canvas;
}

std::vector<std::uint8_t> Canvas::bgra() const
{
    std::vector<std::uint8_t> out(rgba_.size());
    for (std::size_t i = 0; i < rgba_.size(); i += 4) {
        out[i] = rgba_[i + 2];
        out[i + 1] = rgba_[i + 1];
        out[i + 2] = rgba_[i];
        out[i + 3] = rgba_[i + 3];
    }
    return out;
}

std::vector<std::uint8_t> Canvas::rgbOver(Rgba background) const
{
    std::vector<std::uint8_t> out(rgba_.size() / 4 * 3);
    for (std::size_t i = 0, o = 0; i < rgba_.size(); i += 4, o += 3) {
        const double a = rgba_[i + 3] / 255.0;
        for (std::size_t c = 0; c < 3; ++c) {
            // Only the background's three colour channels are used; its alpha is ignored.
            out[o + c] = static_cast<std::uint8_t>(std::lround(rgba_[i + c] * a + background[c] * (1 - a)));
        }
    }
    return out;
}

void Canvas::blend(int x, int y, Rgba colour, double coverage)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) {
        return;
    }
    // The clip is tested against whole pixel positions, with no partial coverage: one starting at
    // x = 10.5 first admits pixel 11.
    if (clip_ && (x < clip_->x || y < clip_->y || x >= clip_->x + clip_->w || y >= clip_->y + clip_->h)) {
        return;
    }
    std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + x) * 4];
    const double sa = colour[3] / 255.0 * std::min(coverage, 1.0);
    const double da = p[3] / 255.0;
    // The "over" rule: the old alpha counts only where the new colour lets it through.
    const double oa = sa + da * (1 - sa);
    if (oa <= 0) {
        return;
    }
    for (std::size_t c = 0; c < 3; ++c) {
        // Dividing by the resulting alpha returns the colour to straight form. Opaque red at half
        // coverage on an empty pixel keeps red 255 and gets alpha 128, rather than darkening to
        // 128.
        p[c] = static_cast<std::uint8_t>(std::lround((colour[c] * sa + p[c] * da * (1 - sa)) / oa));
    }
    p[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
}

// `outer` and `hole` test two convex shapes; the shape drawn is the outer one less the hole. A pixel
// whose four corners lie in the outer shape and outside the hole, or all inside the hole, takes no
// samples: only edge pixels are sampled.
template <typename Outer, typename Hole>
void Canvas::fillShape(const Box& box, const Fill& fill, Outer outer, Hole hole)
{
    const auto inside = [&](double x, double y) { return outer(x, y) && !hole(x, y); };
    // Rounding outwards takes in pixels the box only partly covers, then the range is cut to the
    // canvas.
    const int x0 = std::max(0, static_cast<int>(std::floor(box.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(box.y)));
    const int x1 = std::min(width_, static_cast<int>(std::ceil(box.x + box.w)));
    const int y1 = std::min(height_, static_cast<int>(std::ceil(box.y + box.h)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const auto count = [&](const auto& test) {
                return (test(x, y) ? 1 : 0) + (test(x + 1, y) ? 1 : 0) + (test(x, y + 1) ? 1 : 0) +
                       (test(x + 1, y + 1) ? 1 : 0);
            };
            const int inHole = count(hole);
            // -1 is not a coverage but a mark that the corners did not settle it and the pixel
            // must be sampled.
            double coverage = inHole == 4 ? 0.0 : (inHole == 0 && count(outer) == 4 ? 1.0 : -1.0);
            if (coverage < 0) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        // Samples sit at the centres of a 4 x 4 grid, at offsets 0.125, 0.375,
                        // 0.625 and 0.875; ten hits give 0.625.
                        hits += inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
                    }
                }
                coverage = hits / double(kSamples * kSamples);
            }
            if (coverage > 0) {
                blend(x, y, colourAt(fill, box, x + 0.5, y + 0.5), coverage);
            }
        }
    }
}

void Canvas::fillRect(const Box& box, double radius, const Fill& fill)
{
    fillShape(
        box, fill, [&](double x, double y) { return insideRoundRect(box, radius, x, y); }, noHole);
}

void Canvas::fillEllipse(const Box& box, const Fill& fill)
{
    fillShape(
        box, fill, [&](double x, double y) { return insideEllipse(box, x, y); }, noHole);
}

void Canvas::fillPolygon(const std::vector<Vertex>& corners, const Fill& fill)
{
    fillShape(
        boundsOf(corners), fill, [&](double x, double y) { return insideConvex(corners, x, y); }, noHole);
}

void Canvas::strokeLine(Vertex from, Vertex to, double width, Rgba colour)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    if (length <= 0 || width <= 0) {
        return;
    }
    // Half the width along the normal. From (0, 5) to (10, 5) at width 2, the band spans y from 4
    // to 6. It stops flush at both end points.
    const double nx = -dy / length * width / 2;
    const double ny = dx / length * width / 2;
    fillPolygon({{from.x + nx, from.y + ny},
                 {to.x + nx, to.y + ny},
                 {to.x - nx, to.y - ny},
                 {from.x - nx, from.y - ny}},
                Fill::flat(colour));
}

void Canvas::strokeRect(const Box& box, double radius, double width, Rgba colour)
{
    const Box inner = inset(box, width);
    // Taking the width off the radius keeps the band even round the corners; a width at or above
    // the radius leaves the inner corners square.
    const double innerRadius = std::max(0.0, radius - width);
    fillShape(
        box, Fill::flat(colour), [&](double x, double y) { return insideRoundRect(box, radius, x, y); },
        [&](double x, double y) { return insideRoundRect(inner, innerRadius, x, y); });
}

void Canvas::strokeEllipse(const Box& box, double width, Rgba colour)
{
    const Box inner = inset(box, width);
    fillShape(
        box, Fill::flat(colour), [&](double x, double y) { return insideEllipse(box, x, y); },
        [&](double x, double y) { return insideEllipse(inner, x, y); });
}

void Canvas::blendMask(int x, int y, int maskWidth, int maskHeight, const std::vector<std::uint8_t>& mask,
                       Rgba colour)
{
    for (int my = 0; my < maskHeight; ++my) {
        for (int mx = 0; mx < maskWidth; ++mx) {
            // The mask is read row by row without padding and must hold maskWidth * maskHeight
            // bytes. Parts off the canvas are dropped by blend.
            const std::uint8_t m =
                mask[static_cast<std::size_t>(my) * static_cast<std::size_t>(maskWidth) + mx];
            if (m != 0) {
                blend(x + mx, y + my, colour, m / 255.0);
            }
        }
    }
}

void Canvas::place(const Canvas& other, int x, int y)
{
    for (int sy = 0; sy < other.height_; ++sy) {
        const int ty = y + sy;
        if (ty < 0 || ty >= height_) {
            continue;
        }
        for (int sx = 0; sx < other.width_; ++sx) {
            const int tx = x + sx;
            if (tx < 0 || tx >= width_) {
                continue;
            }
            const auto* from = &other.rgba_[(static_cast<std::size_t>(sy) * other.width_ + sx) * 4];
            // Alpha is copied too, so transparent source pixels erase what was there.
            std::copy(from, from + 4, &rgba_[(static_cast<std::size_t>(ty) * width_ + tx) * 4]);
        }
    }
}

} // namespace vesk::content
