/*
 * Paints a JSON description onto a canvas in a fixed order: background, layers as listed, then the
 * name label, so later items cover earlier ones. Lengths in the description are points relative to
 * the picture's corner; they are multiplied by the scale and offset by the area, which is already
 * in canvas pixels. A fresh canvas and a cell of a shared sheet both go through paintInto, which
 * sets the clip for the picture and removes it at the end. Bad values stop the painting through
 * failDescription.
 */
#include "content/art/PicturePainter.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::content {
namespace {

// With scale 2 and an area at x 10 that is 200 wide, a layer with x 5 and w 30 starts at 10 + 5 *
// 2 = 20 and is 60 wide. A missing size becomes the area's full size, not what is left of it after
// x and y.
Box boxOf(const Json& layer, const Box& area, double scale, bool wholeByDefault)
{
    const double w = member(layer, "w", wholeByDefault ? area.w / scale : 0.0);
    const double h = member(layer, "h", wholeByDefault ? area.h / scale : 0.0);
    return {area.x + member(layer, "x", 0.0) * scale, area.y + member(layer, "y", 0.0) * scale, w * scale,
            h * scale};
}

HAlign alignOf(const std::string& text)
{
    if (text == "left") {
        return HAlign::Left;
    }
    if (text == "right") {
        return HAlign::Right;
    }
    if (text != "center") {
        failDescription("align " + text + " is not left, center or right");
    }
    // failDescription does not return, so only "center" gets here.
    return HAlign::Center;
}

VAlign valignOf(const std::string& text)
{
    if (text == "top") {
        return VAlign::Top;
    }
    if (text == "bottom") {
        return VAlign::Bottom;
    }
    if (text != "middle") {
        failDescription("valign " + text + " is not top, middle or bottom");
    }
    return VAlign::Middle;
}

// The layer's "points", [x, y] each in points within the area, as canvas pixels.
std::vector<Vertex> pointsOf(const Json& layer, const Box& area, double scale, std::size_t least)
{
    // Callers pass the least count their shape needs, so they may use the first and last corner
    // without checking for an empty list.
    const auto points = layer.find("points");
    if (points == layer.end() || !points->is_array() || points->size() < least) {
        failDescription("\"points\" is not a list of at least " + std::to_string(least) + " [x, y] pairs");
    }
    std::vector<Vertex> corners;
    for (const Json& point : *points) {
        if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number()) {
            failDescription("a point is not an [x, y] pair of numbers");
        }
        corners.push_back({area.x + point[0].get<double>() * scale, area.y + point[1].get<double>() * scale});
    }
    return corners;
}

} // namespace

// Fills before stroking so that the outline stays on top. A closed path needs three corners and an
// open one two; a "fill" on an open path is ignored.
void PicturePainter::paintPath(Canvas& canvas, const Json& layer, const Box& area, double scale,
                               bool closed) const
{
    const auto corners = pointsOf(layer, area, scale, closed ? 3 : 2);
    if (const auto fill = layer.find("fill"); closed && fill != layer.end()) {
        canvas.fillPolygon(corners, parseFill(*fill));
    }
    if (const auto stroke = layer.find("stroke"); stroke != layer.end()) {
        const Rgba colour = parseColour(stroke->get<std::string>());
        const double width = member(layer, "strokeWidth", 1.0) * scale;
        // Four corners give the segments 0-1, 1-2 and 2-3; a closed path adds 3-0 below.
        for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
            canvas.strokeLine(corners[i], corners[i + 1], width, colour);
        }
        if (closed) {
            canvas.strokeLine(corners.back(), corners.front(), width, colour);
        }
    }
}

int PictureSize::pixelWidth() const
{
    // Rounds to the nearest pixel, halves away from zero: 10.5 points at scale 1 become 11 pixels.
    return static_cast<int>(std::lround(width * scale));
}

int PictureSize::pixelHeight() const
{
    return static_cast<int>(std::lround(height * scale));
}

Canvas PicturePainter::paint(const Json& description, const PictureSize& size, const std::string& name) const
{
    Canvas canvas(size.pixelWidth(), size.pixelHeight());
    // The area is taken from the canvas's whole pixels, not from points times scale, so rounding
    // leaves no uncovered strip at the edge.
    paintInto(canvas, description,
              {0, 0, static_cast<double>(canvas.width()), static_cast<double>(canvas.height())}, size.scale,
              name);
    return canvas;
}

void PicturePainter::paintInto(Canvas& canvas, const Json& description, const Box& area, double scale,
                               const std::string& name) const
{
    // On a shared sheet the neighbours lie on the same canvas, so drawing is limited to this
    // picture's area.
    canvas.setClip(area);
    if (const auto background = description.find("background"); background != description.end()) {
        canvas.fillRect(area, 0, parseFill(*background));
    }
    if (const auto layers = description.find("layers"); layers != description.end()) {
        if (!layers->is_array()) {
            failDescription("\"layers\" is not a list");
        }
        for (const Json& layer : *layers) {
            paintLayer(canvas, layer, area, scale);
        }
    }
    // The lookups above find nothing in a description that is not an object; member is what
    // refuses it here.
    if (member(description, "label", true)) {
        paintLabel(canvas, area, scale, name);
    }
    // The canvas belongs to the caller, so the next picture must not inherit this clip.
    canvas.setClip(std::nullopt);
}

void PicturePainter::paintLayer(Canvas& canvas, const Json& layer, const Box& area, double scale) const
{
    // A "text" member decides the kind of layer by itself; any "shape" beside it is not read.
    if (layer.contains("text")) {
        TextStyle style;
        style.size = member(layer, "size", 16.0) * scale;
        style.colour = parseColour(member<std::string>(layer, "color", "#FFFFFF"));
        style.bold = member(layer, "bold", false);
        style.align = alignOf(member<std::string>(layer, "align", "center"));
        style.valign = valignOf(member<std::string>(layer, "valign", "middle"));
        text_.draw(canvas, boxOf(layer, area, scale, true), required<std::string>(layer, "text"), style);
        return;
    }
    // Also the point where a layer that is not a JSON object is refused, before find is used on
    // it.
    const std::string shape = member<std::string>(layer, "shape", "rect");
    // Paths take their place from "points" alone, so they leave before the box members are read.
    if (shape == "polygon" || shape == "line") {
        paintPath(canvas, layer, area, scale, shape == "polygon");
        return;
    }
    if (shape != "rect" && shape != "ellipse") {
        failDescription("shape " + shape + " is not rect, ellipse, polygon or line");
    }
    const Box box = boxOf(layer, area, scale, true);
    // Only rect uses the radius; an ellipse ignores it.
    const double radius = member(layer, "radius", 0.0) * scale;
    if (const auto fill = layer.find("fill"); fill != layer.end()) {
        shape == "rect" ? canvas.fillRect(box, radius, parseFill(*fill))
                        : canvas.fillEllipse(box, parseFill(*fill));
    }
    if (const auto stroke = layer.find("stroke"); stroke != layer.end()) {
        const Rgba colour = parseColour(stroke->get<std::string>());
        const double width = member(layer, "strokeWidth", 1.0) * scale;
        shape == "rect" ? canvas.strokeRect(box, radius, width, colour)
                        : canvas.strokeEllipse(box, width, colour);
    }
}

void PicturePainter::paintLabel(Canvas& canvas, const Box& area, double scale, const std::string& name) const
{
    // A third of the picture's height in points, held between 6 and 11, then turned into pixels.
    // An area 48 pixels high at scale 2 is 24 points, which gives 8 points or 16 pixels.
    const int size = static_cast<int>(std::lround(std::clamp(area.h / scale / 3, 6.0, 11.0) * scale));
    const TextMask mask = text_.line(name, size, false);
    const int pad = std::max(1, size / 6);
    // The backing shrinks to the area when the name is too long; the mask itself keeps its full
    // width and relies on the clip.
    const Box backing{area.x, area.y, std::min<double>(mask.width + 2 * pad, area.w),
                      std::min<double>(mask.height, area.h)};
    canvas.fillRect(backing, 0, Fill::flat({0, 0, 0, 140}));
    // Truncating the corner loses nothing for the areas made by paint and paintSheet, which start
    // on whole pixels.
    canvas.blendMask(static_cast<int>(area.x) + pad, static_cast<int>(area.y), mask.width, mask.height,
                     mask.pixels, {255, 255, 255, 230});
}

} // namespace vesk::content
