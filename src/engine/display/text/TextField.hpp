#pragma once
// A display object showing text in a box: plain or the HTML subset, in a scalable or bitmap font,
// laid out lazily whenever its text, format or box changed. Only the lines inside its visible area
// are drawn; their quads are kept until the layout, the area's lines or the glyph atlas change.
// Tapped https links go to the link handler.

#include "engine/display/DisplayObject.hpp"
#include "engine/display/EventDispatcher.hpp"
#include "engine/display/Vertex.hpp"
#include "engine/display/text/TextLayout.hpp"

#include <functional>
#include <optional>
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
    // The part of the box that can be seen (by a scroller's clip), in the field's space; none:
    // all of it.
    void setVisibleArea(std::optional<Rectangle> area);
    // Draws only the first `count` glyphs of the laid-out text, without laying it out again (a
    // typewriter's reveal); none: all of them.
    void setRevealedGlyphs(std::optional<std::size_t> count) { revealedGlyphs_ = count; }
    [[nodiscard]] std::optional<std::size_t> revealedGlyphs() const { return revealedGlyphs_; }

    // The box; with auto-size the grown side follows the text.
    [[nodiscard]] float boxWidth() const;
    [[nodiscard]] float boxHeight() const;
    void setBoxWidth(float width);
    void setBoxHeight(float height);
    void setBoxSize(float width, float height);

    // The laid-out text, brought up to date first.
    [[nodiscard]] const TextLayoutResult& layout() const;
    // The glyph quads drawn last, of the lines in the visible area.
    [[nodiscard]] const std::vector<GlyphQuad>& drawnQuads() const { return quads_; }
    [[nodiscard]] Rectangle textBounds() const;

    // Receives a tapped link only when it may be opened (https).
    void setLinkHandler(LinkHandler handler) { linkHandler_ = std::move(handler); }

    [[nodiscard]] Rectangle localBounds() const override;
    void render(Renderer& renderer) override;

private:
    // The lines drawn and what their quads were made for.
    struct DrawnLines {
        std::uint64_t layout = 0;
        std::size_t first = 0;
        std::size_t end = 0;
        std::uint64_t atlasGeneration = 0;
        float pixelScale = 0;
        const Texture* page = nullptr;
        std::size_t revealed = SIZE_MAX;
        bool operator==(const DrawnLines&) const = default;
    };
    // A run of vertices drawn with one texture: an atlas page, the bitmap font's page, or none.
    struct Batch {
        const Texture* bitmapPage = nullptr;
        std::size_t atlasPage = 0;
        bool atlas = false;
        std::vector<Vertex> vertices;
    };

    void invalidate() { dirty_ = true; }
    void updatePixelScale();
    [[nodiscard]] DrawnLines visibleLines(const TextLayoutResult& result, const Texture* page) const;
    void buildBatches(const TextLayoutResult& result, const DrawnLines& lines);
    void onTouch(Event& event);

    FontRegistry& fonts_;
    std::string text_;
    bool isHtml_ = false;
    TextFormat format_;
    TextLayoutOptions options_;
    LinkHandler linkHandler_;
    ListenerHandle touchListener_;
    mutable TextLayoutResult layout_;
    mutable std::uint64_t layoutVersion_ = 0;
    mutable bool dirty_ = true;
    float pixelScale_ = 1;
    bool autoPixelScaleOff_ = false;
    std::optional<Rectangle> visibleArea_;
    std::optional<std::size_t> revealedGlyphs_;
    std::optional<DrawnLines> drawn_;
    std::vector<GlyphQuad> quads_;
    std::vector<Batch> batches_;
};

} // namespace vesk::engine
