#pragma once
// One line of text on the overlay layer, laid out in a box of the given width from the node's
// origin.

#include "engine/display/text/TextFormat.hpp"
#include "engine/overlay/OverlayObject.hpp"

#include <string>

namespace vesk::engine {

class OverlayText : public OverlayObject {
public:
    OverlayText(std::string text, TextFormat format, float boxWidth)
        : text_(std::move(text)), format_(std::move(format)), boxWidth_(boxWidth)
    {
    }

    [[nodiscard]] const std::string& text() const { return text_; }
    [[nodiscard]] const TextFormat& format() const { return format_; }
    [[nodiscard]] float boxWidth() const { return boxWidth_; }
    void setText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
    TextFormat format_;
    float boxWidth_;
};

} // namespace vesk::engine
