#pragma once
// Draws NotoSans text for the content tool: HarfBuzz shaping and FreeType coverage through the
// engine's font face, one line at a time, into a coverage mask or straight onto a canvas.

#include "content/art/Canvas.hpp"

#include "engine/display/text/FontFace.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace vesk::content {

// One line of text as coverage: `baseline` pixels from its top; `advance` the pen's travel.
struct TextMask {
    int width = 0;
    int height = 0;
    int baseline = 0;
    int advance = 0;
    std::vector<std::uint8_t> pixels;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    double size = 16; // pixels
    Rgba colour{255, 255, 255, 255};
    bool bold = false;
    HAlign align = HAlign::Center;
    VAlign valign = VAlign::Middle;
};

class TextPainter {
public:
    // Opens Noto Sans CJK JP Regular and Bold; throws vesk::engine::Error when they are missing.
    TextPainter();

    // One line (no line breaks) at a whole pixel size.
    [[nodiscard]] TextMask line(std::string_view utf8, int pixelSize, bool bold) const;
    // Lines split at "\n", aligned inside the box.
    void draw(Canvas& canvas, const Box& box, std::string_view utf8, const TextStyle& style) const;

private:
    std::unique_ptr<engine::FontFace> regular_;
    std::unique_ptr<engine::FontFace> bold_;
};

} // namespace vesk::content
