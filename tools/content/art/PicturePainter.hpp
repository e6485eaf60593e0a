#pragma once
// Draws one picture description (background, shapes, text, and the picture's own name in small
// type) into a canvas of its size in points times its scale.

#include "content/art/JsonFields.hpp"
#include "content/art/TextPainter.hpp"

#include <string>

namespace vesk::content {

struct PictureSize {
    double width = 0, height = 0; // points
    double scale = 1;             // pixels per point
    [[nodiscard]] int pixelWidth() const;
    [[nodiscard]] int pixelHeight() const;
};

class PicturePainter {
public:
    explicit PicturePainter(const TextPainter& text) : text_(text) {}

    // `name` is printed in the corner unless the description says "label": false.
    [[nodiscard]] Canvas paint(const Json& description, const PictureSize& size,
                               const std::string& name) const;
    // Draws the layers and the label into an existing canvas, inside `area` (points, at `scale`).
    void paintInto(Canvas& canvas, const Json& description, const Box& area, double scale,
                   const std::string& name) const;

    [[nodiscard]] const TextPainter& text() const { return text_; }

private:
    void paintLayer(Canvas& canvas, const Json& layer, const Box& area, double scale) const;
    // A "polygon" (closed, convex, filled and stroked) or a "line" (an open stroked path).
    void paintPath(Canvas& canvas, const Json& layer, const Box& area, double scale, bool closed) const;
    void paintLabel(Canvas& canvas, const Box& area, double scale, const std::string& name) const;

    const TextPainter& text_;
};

} // namespace vesk::content
