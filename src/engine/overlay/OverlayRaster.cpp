/*
 * Turns a shape's rectangles into one pixel canvas. paint takes the whole-unit box around the
 * drawable rectangles, then goes through them in list order, tests a grid of sample points in each
 * pixel for coverage and blends the fill's colour over what earlier rectangles left there. The
 * sums are kept in premultiplied floats, so that coverage and alpha combine by plain
 * multiplication. A last loop divides the alpha out again and rounds to straight BGRA bytes.
 */
#include "engine/overlay/OverlayRaster.hpp"

#include "engine/overlay/OverlayShape.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::engine {
namespace {

// Premultiplied colour, each channel 0 to 1.
struct Premultiplied {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
};

Premultiplied colourOf(std::uint32_t rgb, float alpha)
{
    const float a = std::clamp(alpha, 0.0F, 1.0F);
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0F * a,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0F * a, static_cast<float>(rgb & 0xFF) / 255.0F * a,
            a};
}

// Mixing premultiplied values keeps a transparent stop from tinting the blend: halfway from opaque
// red to fully transparent blue gives r 0.5, a 0.5 and no blue.
Premultiplied mix(const Premultiplied& from, const Premultiplied& to, float t)
{
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

// The fill's colour at position t (0 to 1) along its gradient.
Premultiplied sampleFill(const OverlayFill& fill, float t)
{
    // A fill without stops is fully transparent, so blending it leaves the canvas as it was.
    if (fill.stops.empty()) {
        return {};
    }
    const auto& stops = fill.stops;
    const float at = std::clamp(t, 0.0F, 1.0F) * 255.0F;
    if (!fill.isGradient() || at <= static_cast<float>(stops.front().ratio)) {
        return colourOf(stops.front().rgb, stops.front().alpha);
    }
    // Stops are searched in the order given, so their ratios must ascend. Two stops with the same
    // ratio make a hard edge: up to that ratio the earlier one counts, above it the later one.
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const auto& low = stops[i - 1];
        const auto& high = stops[i];
        if (at <= static_cast<float>(high.ratio)) {
            const float span = static_cast<float>(high.ratio - low.ratio);
            const float local = span > 0 ? (at - static_cast<float>(low.ratio)) / span : 1.0F;
            return mix(colourOf(low.rgb, low.alpha), colourOf(high.rgb, high.alpha), local);
        }
    }
    return colourOf(stops.back().rgb, stops.back().alpha);
}

bool inside(const OverlayShape::Rect& rect, float px, float py)
{
    const float x = px - rect.x;
    const float y = py - rect.y;
    if (x < 0 || y < 0 || x > rect.width || y > rect.height) {
        return false;
    }
    // The ellipse sizes are full diameters, cut to the rectangle's size so that opposite corners
    // never overlap. qx and qy are distances to the nearest edges, which folds the four corners
    // into one.
    const float rx = std::min(rect.ellipseWidth, rect.width) / 2;
    const float ry = std::min(rect.ellipseHeight, rect.height) / 2;
    const float qx = std::min(x, rect.width - x);
    const float qy = std::min(y, rect.height - y);
    // Only points inside a corner's box need the ellipse test, and a zero radius leaves here
    // before it could divide. With radii of 10, the point 2 units from both edges gives 0.64 +
    // 0.64 = 1.28 and lies outside.
    if (rx <= 0 || ry <= 0 || qx >= rx || qy >= ry) {
        return true;
    }
    const float dx = (qx - rx) / rx;
    const float dy = (qy - ry) / ry;
    return dx * dx + dy * dy <= 1;
}

// Position along the gradient: its axis is turned by the fill's rotation and spans the box.
float gradientPosition(const OverlayShape::Rect& rect, float px, float py)
{
    const float c = std::cos(rect.fill.rotation);
    const float s = std::sin(rect.fill.rotation);
    // The length of the box's shadow on the turned axis. A 100 x 50 box has 100 at no rotation and
    // 50 at a quarter turn, so the gradient reaches from edge to edge either way.
    const float extent = std::abs(rect.width * c) + std::abs(rect.height * s);
    if (extent <= 0) {
        return 0;
    }
    // Measured from the box's centre, hence the half added below: at no rotation the left edge of
    // a 100 wide box gives -50 / 100 + 0.5 = 0.
    const float along = (px - rect.x - rect.width / 2) * c + (py - rect.y - rect.height / 2) * s;
    return along / extent + 0.5F;
}

Rectangle boundsOf(const std::vector<OverlayShape::Rect>& rects)
{
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    bool first = true;
    for (const auto& rect : rects) {
        // Written as a negation so that a NaN size is skipped too, along with zero and negative
        // ones.
        if (!(rect.width > 0 && rect.height > 0)) {
            continue;
        }
        // The first drawable rectangle sets the box; starting from the zeros would always draw the
        // origin into it.
        left = first ? rect.x : std::min(left, rect.x);
        top = first ? rect.y : std::min(top, rect.y);
        right = first ? rect.x + rect.width : std::max(right, rect.x + rect.width);
        bottom = first ? rect.y + rect.height : std::max(bottom, rect.y + rect.height);
        first = false;
    }
    // Rounded outwards to whole units, so that partly covered edge pixels are kept: 0.3 to 2.1
    // becomes 0 to 3. With nothing drawable the result has no size.
    const float x = std::floor(left);
    const float y = std::floor(top);
    return {x, y, std::ceil(right) - x, std::ceil(bottom) - y};
}

} // namespace

OverlayCanvas OverlayRaster::paint(const OverlayShape& shape)
{
    OverlayCanvas canvas;
    const Rectangle bounds = boundsOf(shape.rects());
    // Decided before the casts and the allocation, which need finite, bounded sizes. The untouched
    // canvas has width and height 0, which callers take as nothing to show.
    if (!(bounds.width >= 1 && bounds.height >= 1) || bounds.width > MAX_SIDE || bounds.height > MAX_SIDE) {
        return canvas;
    }
    canvas.bounds = bounds;
    canvas.width = static_cast<int>(bounds.width);
    canvas.height = static_cast<int>(bounds.height);
    std::vector<Premultiplied> pixels(static_cast<std::size_t>(canvas.width) *
                                      static_cast<std::size_t>(canvas.height));
    constexpr float step = 1.0F / SAMPLES;
    for (const auto& rect : shape.rects()) {
        for (int row = 0; row < canvas.height; ++row) {
            for (int column = 0; column < canvas.width; ++column) {
                const float px = bounds.x + static_cast<float>(column);
                const float py = bounds.y + static_cast<float>(row);
                int hits = 0;
                for (int sy = 0; sy < SAMPLES; ++sy) {
                    for (int sx = 0; sx < SAMPLES; ++sx) {
                        // Samples sit at the centres of their cells, at 0.125, 0.375, 0.625 and
                        // 0.875 of the pixel on each axis.
                        hits += inside(rect, px + (static_cast<float>(sx) + 0.5F) * step,
                                       py + (static_cast<float>(sy) + 0.5F) * step)
                                    ? 1
                                    : 0;
                    }
                }
                if (hits == 0) {
                    continue;
                }
                const float coverage = static_cast<float>(hits) / (SAMPLES * SAMPLES);
                // The colour is taken once, at the pixel's centre; the samples decide only how
                // much of it applies.
                const Premultiplied source =
                    sampleFill(rect.fill, gradientPosition(rect, px + 0.5F, py + 0.5F));
                auto& target = pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(canvas.width) +
                                      static_cast<std::size_t>(column)];
                // Source over target: a fill of alpha 0.5 covering half the pixel keeps 0.75 of
                // what was below.
                const float keep = 1 - source.a * coverage;
                target = {source.r * coverage + target.r * keep, source.g * coverage + target.g * keep,
                          source.b * coverage + target.b * keep, source.a * coverage + target.a * keep};
            }
        }
    }
    canvas.bgra.resize(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const auto& p = pixels[i];
        // A pixel with no alpha has no colour to recover and becomes 0 instead of dividing by
        // zero. A premultiplied 0.25 at alpha 0.5 is 0.5 again, stored as 128.
        const auto straight = [&p](float premultiplied) {
            return static_cast<std::uint8_t>(
                std::lround(std::clamp(p.a > 0 ? premultiplied / p.a : 0.0F, 0.0F, 1.0F) * 255.0F));
        };
        canvas.bgra[i * 4] = straight(p.b);
        canvas.bgra[i * 4 + 1] = straight(p.g);
        canvas.bgra[i * 4 + 2] = straight(p.r);
        canvas.bgra[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(p.a, 0.0F, 1.0F) * 255.0F));
    }
    return canvas;
}

} // namespace vesk::engine
