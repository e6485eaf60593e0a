#pragma once
// A straight-alpha RGBA raster that the content tool draws its placeholder art into: filled and
// outlined rectangles (optionally rounded), ellipses, convex polygons and lines with flat or gradient fills,
// coverage masks (text), all composited "over" with edge antialiasing. Coordinates are pixels.

#include <array>
#include <optional>
#include <cstdint>
#include <vector>

namespace vesk::content {

using Rgba = std::array<std::uint8_t, 4>;

// A flat colour or a two-stop linear gradient over the shape's own box.
struct Fill {
    Rgba from{255, 255, 255, 255};
    Rgba to{255, 255, 255, 255};
    bool vertical = true;
    [[nodiscard]] static Fill flat(Rgba colour) { return {colour, colour, true}; }
};

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

struct Vertex {
    double x = 0, y = 0;
};

class Canvas {
public:
    Canvas(int width, int height);
    // A canvas holding these straight-alpha RGBA rows.
    [[nodiscard]] static Canvas fromRgba(int width, int height, std::vector<std::uint8_t> rgba);

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    [[nodiscard]] std::vector<std::uint8_t> bgra() const;
    // The pixels composited over an opaque colour, as RGB triples (for JPEG).
    [[nodiscard]] std::vector<std::uint8_t> rgbOver(Rgba background) const;

    void fillRect(const Box& box, double radius, const Fill& fill);
    void fillEllipse(const Box& box, const Fill& fill);
    // A convex polygon, its corners in either winding; the fill spans its bounding box.
    void fillPolygon(const std::vector<Vertex>& corners, const Fill& fill);
    // A straight band of the given width centred on the segment.
    void strokeLine(Vertex from, Vertex to, double width, Rgba colour);
    // An outline of the given width inside the box's edge.
    void strokeRect(const Box& box, double radius, double width, Rgba colour);
    void strokeEllipse(const Box& box, double width, Rgba colour);
    // An 8-bit coverage mask placed with its top-left corner at (x, y), tinted.
    void blendMask(int x, int y, int maskWidth, int maskHeight, const std::vector<std::uint8_t>& mask,
                   Rgba colour);
    // Drawing outside the clip (pixels) leaves the canvas unchanged; none clips to the canvas.
    void setClip(std::optional<Box> clip) { clip_ = clip; }
    // Copies another canvas in at (x, y), replacing the pixels (no blending, no clip).
    void place(const Canvas& other, int x, int y);

private:
    // Blends the outer shape less the hole, each convex, with 4 x 4 samples on edge pixels.
    template <typename Outer, typename Hole>
    void fillShape(const Box& box, const Fill& fill, Outer outer, Hole hole);
    void blend(int x, int y, Rgba colour, double coverage);

    int width_;
    int height_;
    std::vector<std::uint8_t> rgba_;
    std::optional<Box> clip_;
};

} // namespace vesk::content
