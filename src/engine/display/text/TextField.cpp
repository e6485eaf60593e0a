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
    autoPixelScaleOff_ = true;
    options_.pixelScale = scale > 0 ? scale : 1;
    invalidate();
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

const TextLayoutResult& TextField::layout() const
{
    if (dirty_ || (!layout_.bitmapFont && layout_.atlasGeneration != fonts_.atlas().generation())) {
        const RichText rich = isHtml_ ? HtmlText::parse(text_) : RichText::plain(text_);
        layout_ = TextLayout::layout(rich, format_, options_, fonts_);
        dirty_ = false;
    }
    return layout_;
}

Rectangle TextField::textBounds() const
{
    const TextLayoutResult& result = layout();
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

void TextField::render(Renderer& renderer)
{
    // Glyphs are rasterised at the window's density, in quarter steps so that small resizes
    // do not lay the text out again.
    if (const Stage* s = stage(); s != nullptr && s->stageWidth() > 0 && !autoPixelScaleOff_) {
        const float density =
            std::clamp(std::round(s->viewport().width / s->stageWidth() * 4) / 4, 1.0F, 4.0F);
        if (density != options_.pixelScale) {
            options_.pixelScale = density;
            invalidate();
        }
    }
    const TextLayoutResult& result = layout();
    const std::uint32_t color = packPremultiplied(format_.color, 1);
    if (result.bitmapFont) {
        const std::shared_ptr<Texture> page = fonts_.bitmapFontPage(format_.font);
        vertices_.clear();
        for (const GlyphQuad& q : result.quads) {
            const Point uv0 = page ? page->rootUv({q.u0, q.v0}) : Point{q.u0, q.v0};
            const Point uv1 = page ? page->rootUv({q.u1, q.v1}) : Point{q.u1, q.v1};
            appendQuad(vertices_, {q.x, q.y, q.width, q.height, uv0.x, uv0.y, uv1.x, uv1.y, q.color, 0},
                       color);
        }
        if (page && !vertices_.empty()) {
            renderer.drawQuads(vertices_, page.get());
        }
    } else {
        // One batch per atlas page, in page order.
        std::size_t pages = fonts_.atlas().pages().size();
        for (std::size_t index = 0; index < pages; ++index) {
            vertices_.clear();
            for (const GlyphQuad& q : result.quads) {
                if (q.page == index) {
                    appendQuad(vertices_, q, color);
                }
            }
            if (!vertices_.empty()) {
                renderer.drawQuads(vertices_, fonts_.atlasTextures().page(renderer, index));
            }
        }
    }
    vertices_.clear();
    for (const TextRect& line : result.underlines) {
        appendQuad(vertices_, {line.x, line.y, line.width, line.height, 0, 0, 0, 0, 0, 0}, color);
    }
    if (!vertices_.empty()) {
        renderer.drawQuads(vertices_, nullptr);
    }
}

void TextField::onTouch(Event& event)
{
    auto* touchEvent = dynamic_cast<TouchEvent*>(&event);
    if (touchEvent == nullptr || !linkHandler_ || layout().links.empty()) {
        return;
    }
    const Touch* touch = touchEvent->touch(*this, TouchPhase::Ended);
    if (touch == nullptr) {
        return;
    }
    const Point local = touch->location(*this);
    if (const TextLink* link = layout().linkAt(local.x, local.y);
        link && HtmlText::isOpenableLink(link->href)) {
        linkHandler_(link->href);
    }
}

} // namespace vesk::engine
