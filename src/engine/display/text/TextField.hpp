#pragma once
// A display object showing text in a box: plain or the HTML subset, in a scalable or bitmap font,
// laid out lazily whenever its text, format or box changed. Tapped https links go to the link handler.

#include "engine/display/DisplayObject.hpp"
#include "engine/display/EventDispatcher.hpp"
#include "engine/display/Vertex.hpp"
#include "engine/display/text/TextLayout.hpp"

#include <functional>
#include <string>

namespace vesk::engine {

class TextField : public DisplayObject {
public:
    using LinkHandler = std::function<void(const std::string& href)>;

    TextField(float width, float height, std::string text = {}, TextFormat format = {});
    TextField(float width, float height, std::string text, TextFormat format, FontRegistry& fonts);

    [[nodiscard]] const std::string& text() const { return text_; }
    void setText(std::string text);
    [[nodiscard]] bool isHtml() const { return isHtml_; }
    void setIsHtml(bool html);
    [[nodiscard]] const TextFormat& format() const { return format_; }
    void setFormat(const TextFormat& format);
    [[nodiscard]] bool wordWrap() const { return options_.wordWrap; }
    void setWordWrap(bool wrap);
    [[nodiscard]] AutoSize autoSize() const { return options_.autoSize; }
    void setAutoSize(AutoSize autoSize);
    [[nodiscard]] bool autoScale() const { return options_.autoScale; }
    void setAutoScale(bool autoScale);
    // Device pixels per unit: glyphs are rasterised at that density. Without it, the field
    // follows the density of the window its stage is shown in.
    void setPixelScale(float scale);

    // The box; with auto-size the grown side follows the text.
    [[nodiscard]] float boxWidth() const;
    [[nodiscard]] float boxHeight() const;
    void setBoxWidth(float width);
    void setBoxHeight(float height);
    void setBoxSize(float width, float height);

    // The laid-out text, brought up to date first.
    [[nodiscard]] const TextLayoutResult& layout() const;
    [[nodiscard]] Rectangle textBounds() const;

    // Receives a tapped link only when it may be opened (https).
    void setLinkHandler(LinkHandler handler) { linkHandler_ = std::move(handler); }

    [[nodiscard]] Rectangle localBounds() const override;
    void render(Renderer& renderer) override;

private:
    void invalidate() { dirty_ = true; }
    void onTouch(Event& event);

    FontRegistry& fonts_;
    std::string text_;
    bool isHtml_ = false;
    TextFormat format_;
    TextLayoutOptions options_;
    LinkHandler linkHandler_;
    ListenerHandle touchListener_;
    mutable TextLayoutResult layout_;
    mutable bool dirty_ = true;
    bool autoPixelScaleOff_ = false;
    std::vector<Vertex> vertices_;
};

} // namespace vesk::engine
