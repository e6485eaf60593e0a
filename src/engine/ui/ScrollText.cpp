/*
 * Feeds text into a text field inside the scroller's view port and tells the field which part is
 * in view. Setters only store and invalidate; draw() passes everything to the field.
 */
#include "engine/ui/ScrollText.hpp"

#include "engine/ui/Theme.hpp"

namespace vesk::engine {

ScrollText::ScrollText() : field_(std::make_shared<TextField>(0, 0))
{
    field_->setAutoSize(AutoSize::Vertical);
    viewPort().addChild(field_);
    setHorizontalScrollPolicy(ScrollPolicy::Off);
}

void ScrollText::setText(std::string text)
{
    text_ = std::move(text);
    invalidate(INVALIDATION_DATA);
    if (isInitialized()) {
        validate();
        scrollTo(0, 0);
    }
}

void ScrollText::setIsHtml(bool html)
{
    html_ = html;
    invalidate(INVALIDATION_DATA);
}

void ScrollText::setTextFormat(const TextFormat& format)
{
    format_ = format;
    invalidate(INVALIDATION_STYLES);
}

void ScrollText::draw()
{
    TextFormat format = format_.value_or(Theme::look().textFormat);
    field_->setFormat(format);
    field_->setIsHtml(html_);
    field_->setText(text_);
    // Text and width must be set before Scroller::draw(), which takes the scroll limits from the
    // field's height.
    field_->setBoxWidth(actualWidth());
    Scroller::draw();
    // Size or text can change without a position change, so the visible area is refreshed here
    // too.
    showVisibleArea();
}

void ScrollText::onScrollPositionChanged()
{
    showVisibleArea();
}

void ScrollText::showVisibleArea()
{
    // The port lies at minus the scroll position: scrolled down by 120 with the field at 0, the
    // area starts at 120.
    const DisplayObjectContainer& port = viewPort();
    field_->setVisibleArea(
        Rectangle{-port.x() - field_->x(), -port.y() - field_->y(), actualWidth(), actualHeight()});
}

} // namespace vesk::engine
