/*
 * Turns a text into batches of textured quads in two cached stages. Setters that affect the layout
 * only mark it dirty; the next call to layout() parses and lays out the text and raises a version
 * number. render() then describes what it is about to draw (layout version, line range, pixel
 * scale, atlas generation, page, revealed glyphs) and rebuilds the batches only when that differs
 * from the last description. Touches are resolved against the same layout, so a tapped link
 * matches the current text.
 */
#include "engine/display/text/TextField.hpp"

#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/display/Vertex.hpp"
#include "engine/display/text/HtmlText.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::engine {

namespace {

void appendQuad(std::vector<Vertex>& out, const GlyphQuad& q, std::uint32_t color)
{
    out.push_back({q.x, q.y, q.u0, q.v0, color});
    out.push_back({q.x + q.width, q.y, q.u1, q.v0, color});
    out.push_back({q.x, q.y + q.height, q.u0, q.v1, color});
    out.push_back({q.x + q.width, q.y + q.height, q.u1, q.v1, color});
}

} // namespace

TextField::TextField(float width, float height, std::string text, TextFormat format)
    : TextField(width, height, std::move(text), std::move(format), FontRegistry::shared())
{
}

// The registry is held by reference and used on each layout and render, so it must outlive the
// field.
TextField::TextField(float width, float height, std::string text, TextFormat format, FontRegistry& fonts)
    : fonts_(fonts), text_(std::move(text)), format_(std::move(format))
{
    options_.width = width;
    options_.height = height;
    touchListener_ = addEventListener(TouchEvent::TOUCH, [this](Event& e) { onTouch(e); });
}

void TextField::setText(std::string text)
{
    if (text != text_) {
        text_ = std::move(text);
        invalidate();
    }
}

void TextField::setIsHtml(bool html)
{
    if (html != isHtml_) {
        isHtml_ = html;
        invalidate();
    }
}

void TextField::setFormat(const TextFormat& format)
{
    // Even a change of colour alone has to invalidate: the drawn-lines key holds no colour, and it
    // is the raised layout version that gets the vertices rebuilt.
    if (!(format == format_)) {
        format_ = format;
        invalidate();
    }
}

void TextField::setWordWrap(bool wrap)
{
    options_.wordWrap = wrap;
    invalidate();
}

void TextField::setAutoSize(AutoSize autoSize)
{
    options_.autoSize = autoSize;
    invalidate();
}

void TextField::setAutoScale(bool autoScale)
{
    options_.autoScale = autoScale;
    invalidate();
}

void TextField::setPixelScale(float scale)
{
    // An explicit scale switches off following the window for good. The layout is in design units
    // and stays valid; the scale is part of the drawn-lines key, so the next render makes new
    // quads.
    autoPixelScaleOff_ = true;
    pixelScale_ = scale > 0 ? scale : 1;
}

void TextField::setVisibleArea(std::optional<Rectangle> area)
{
    visibleArea_ = area;
}

float TextField::boxWidth() const
{
    return layout().width;
}
float TextField::boxHeight() const
{
    return layout().height;
}

void TextField::setBoxWidth(float width)
{
    // Passes on the requested height rather than boxHeight(), so a height grown by auto-size is
    // not frozen into the options.
    setBoxSize(width, options_.height);
}
void TextField::setBoxHeight(float height)
{
    setBoxSize(options_.width, height);
}

void TextField::setBoxSize(float width, float height)
{
    options_.width = std::max(0.0F, width);
    options_.height = std::max(0.0F, height);
    invalidate();
}

// Const because it only refreshes a cache: several setters in a row cost one layout. The version
// has to rise with each new layout, as render() has no other sign that the lines changed.
const TextLayoutResult& TextField::layout() const
{
    if (dirty_) {
        const RichText rich = isHtml_ ? HtmlText::parse(text_) : RichText::plain(text_);
        layout_ = TextLayout::layout(rich, format_, options_, fonts_);
        ++layoutVersion_;
        dirty_ = false;
    }
    return layout_;
}

Rectangle TextField::textBounds() const
{
    const TextLayoutResult& result = layout();
    // Even an empty text is laid out as one line, so no lines at all means that no font was found.
    if (result.lines.empty()) {
        return {};
    }
    float left = result.lines.front().area.x;
    for (const TextLine& line : result.lines) {
        left = std::min(left, line.area.x);
    }
    return {left, result.lines.front().area.y, result.textWidth, result.textHeight};
}

Rectangle TextField::localBounds() const
{
    const TextLayoutResult& result = layout();
    return {0, 0, result.width, result.height};
}

void TextField::updatePixelScale()
{
    // Glyphs are rasterised at the window's density, in quarter steps so that small resizes
    // do not make the quads again.
    if (const Stage* s = stage(); s != nullptr && s->stageWidth() > 0 && !autoPixelScaleOff_) {
        // For example, a viewport 900 wide on a stage 320 wide gives 2.8125; times 4 and rounded
        // that is 11, so the scale becomes 2.75. The result is held between 1 and 4.
        pixelScale_ = std::clamp(std::round(s->viewport().width / s->stageWidth() * 4) / 4, 1.0F, 4.0F);
    }
}

// Builds the key that render() compares with the last one. It reads the layout version, so
// layout() must have been called before.
TextField::DrawnLines TextField::visibleLines(const TextLayoutResult& result, const Texture* page) const
{
    DrawnLines lines{layoutVersion_,
                     0,
                     result.lines.size(),
                     fonts_.atlas().generation(),
                     pixelScale_,
                     page,
                     revealedGlyphs_.value_or(SIZE_MAX)};
    if (!visibleArea_) {
        return lines;
    }
    // Glyphs may reach out of their line's area (negative leading, tall marks): a line's height
    // more on each side.
    const Rectangle& area = *visibleArea_;
    std::size_t first = result.lines.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        const TextRect& line = result.lines[i].area;
        if (line.y + 2 * line.height > area.y && line.y - line.height < area.bottom()) {
            first = std::min(first, i);
            last = i;
        }
    }
    // When no line is near the area, first is still the line count, and end is set equal to it to
    // give an empty range.
    lines.first = first;
    lines.end = first < result.lines.size() ? last + 1 : first;
    return lines;
}

void TextField::buildBatches(const TextLayoutResult& result, const DrawnLines& lines)
{
    quads_.clear();
    TextLayout::appendQuads(result, lines.first, lines.end, pixelScale_, fonts_, quads_, lines.revealed);
    // Only the vertices are cleared, so the batches and their storage are used again on the next
    // build.
    for (Batch& batch : batches_) {
        batch.vertices.clear();
    }
    std::size_t used = 0;
    const auto next = [&]() -> Batch& {
        if (used == batches_.size()) {
            batches_.emplace_back();
        }
        return batches_[used++];
    };
    const std::uint32_t color = packPremultiplied(format_.color, 1);
    if (result.bitmapFont) {
        if (lines.page != nullptr && !quads_.empty()) {
            Batch& batch = next();
            // The vertex storage is moved out and back in, which resets the other fields without
            // giving up its capacity.
            batch = {lines.page, 0, false, std::move(batch.vertices)};
            for (const GlyphQuad& q : quads_) {
                // The quads hold coordinates relative to the font's page; rootUv maps them through
                // that texture before they become vertices.
                const Point uv0 = lines.page->rootUv({q.u0, q.v0});
                const Point uv1 = lines.page->rootUv({q.u1, q.v1});
                appendQuad(batch.vertices,
                           {q.x, q.y, q.width, q.height, uv0.x, uv0.y, uv1.x, uv1.y, q.color, 0}, color);
            }
        }
    } else {
        // One batch per atlas page, in page order.
        std::size_t pages = 0;
        for (const GlyphQuad& q : quads_) {
            pages = std::max<std::size_t>(pages, q.page + 1U);
        }
        const std::size_t base = used;
        for (std::size_t index = 0; index < pages; ++index) {
            Batch& batch = next();
            batch = {nullptr, index, true, std::move(batch.vertices)};
        }
        // Goes through the index rather than kept references, because next() may grow the vector
        // and move the batches.
        for (const GlyphQuad& q : quads_) {
            appendQuad(batches_[base + q.page].vertices, q, color);
        }
    }
    const Rectangle area = visibleArea_.value_or(Rectangle{0, 0, result.width, result.height});
    // Comes after the glyph batches, and render() draws in order, so underlines lie on top. The
    // batch has no texture.
    Batch& underlines = next();
    underlines = {nullptr, 0, false, std::move(underlines.vertices)};
    for (const TextRect& line : result.underlines) {
        if (line.y + 2 * line.height > area.y - 1 && line.y - line.height < area.bottom() + 1) {
            appendQuad(underlines.vertices, {line.x, line.y, line.width, line.height, 0, 0, 0, 0, 0, 0},
                       color);
        }
    }
    // Drops batches left from an earlier build that used more atlas pages.
    batches_.resize(used);
}

void TextField::render(Renderer& renderer)
{
    updatePixelScale();
    const TextLayoutResult& result = layout();
    // Holds the page for the whole of this call, while the key and the batches keep only its raw
    // pointer.
    const std::shared_ptr<Texture> page = result.bitmapFont ? fonts_.bitmapFontPage(format_.font) : nullptr;
    const DrawnLines lines = visibleLines(result, page.get());
    if (drawn_ != lines) {
        buildBatches(result, lines);
        drawn_ = lines;
        // Building may rasterise glyphs and so move the atlas to a new generation. Storing the
        // earlier number would make the next frame rebuild for nothing.
        drawn_->atlasGeneration = fonts_.atlas().generation();
    }
    for (const Batch& batch : batches_) {
        if (batch.vertices.empty()) {
            continue;
        }
        const Texture* texture =
            batch.atlas ? fonts_.atlasTextures().page(renderer, batch.atlasPage) : batch.bitmapPage;
        // A missing atlas page skips its batch, whereas a batch outside the atlas may have a null
        // texture on purpose, as the underlines do.
        if (!batch.atlas || texture != nullptr) {
            renderer.drawQuads(batch.vertices, texture);
        }
    }
}

void TextField::onTouch(Event& event)
{
    auto* touchEvent = dynamic_cast<TouchEvent*>(&event);
    // Without a handler or links there is nothing to resolve, so the touch is not looked up at
    // all.
    if (touchEvent == nullptr || !linkHandler_ || layout().links.empty()) {
        return;
    }
    const Touch* touch = touchEvent->touch(*this, TouchPhase::Ended);
    if (touch == nullptr) {
        return;
    }
    const Point local = touch->location(*this);
    // The point is in the field's own space, the same space as the link areas of the layout.
    if (const TextLink* link = layout().linkAt(local.x, local.y);
        link && HtmlText::isOpenableLink(link->href)) {
        linkHandler_(link->href);
    }
}

} // namespace vesk::engine
