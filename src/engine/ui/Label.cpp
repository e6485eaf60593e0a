/*
 * Holds the text settings and copies them to an inner text field when drawn. Setters only store
 * and invalidate, so several changes cost one update of the field. The explicit size decides which
 * axes the field may grow along, and the field's resulting box becomes the label's measurement.
 */
#include "engine/ui/Label.hpp"

#include "engine/ui/Theme.hpp"

namespace vesk::engine {

Label::Label(std::string text) : text_(std::move(text)), field_(std::make_shared<TextField>(0, 0))
{
    field_->setTouchable(false);
}

void Label::setText(std::string text)
{
    text_ = std::move(text);
    invalidate(INVALIDATION_DATA);
}

void Label::setTextFormat(std::optional<TextFormat> format)
{
    format_ = std::move(format);
    invalidate(INVALIDATION_STYLES);
}

TextFormat Label::textFormat() const
{
    // The theme is asked on each call, so a label without its own format follows whatever look is
    // current when it draws.
    return format_.value_or(Theme::look().textFormat);
}

void Label::setWordWrap(bool wrap)
{
    wordWrap_ = wrap;
    invalidate(INVALIDATION_STYLES);
}

void Label::setIsHtml(bool html)
{
    html_ = html;
    invalidate(INVALIDATION_DATA);
}

void Label::setAutoScale(bool scale)
{
    autoScale_ = scale;
    invalidate(INVALIDATION_STYLES);
}

void Label::initialize()
{
    addChild(field_);
}

void Label::draw()
{
    field_->setText(text_);
    field_->setIsHtml(html_);
    field_->setFormat(textFormat());
    field_->setWordWrap(wordWrap_);
    field_->setAutoScale(autoScale_);
    const bool fixedWidth = explicitWidth().has_value();
    const bool fixedHeight = explicitHeight().has_value();
    // An axis without an explicit size grows with the text. A label with only its width set to 440
    // wraps there, if word wrap is on, and gets its height from the lines.
    field_->setAutoSize(fixedWidth && fixedHeight ? AutoSize::None
                        : fixedWidth              ? AutoSize::Vertical
                        : fixedHeight             ? AutoSize::Horizontal
                                                  : AutoSize::Both);
    // The 0 stands for an axis that the field sizes itself.
    field_->setBoxSize(explicitWidth().value_or(0), explicitHeight().value_or(0));
    saveMeasurements(field_->boxWidth(), field_->boxHeight());
}

} // namespace vesk::engine
