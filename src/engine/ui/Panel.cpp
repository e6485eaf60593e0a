/*
 * Stacks a title above a column of content on a background stretched to fit. The header and
 * content are made in the constructor, so both can be filled before initialize adds them to the
 * panel. Each render invalidates the layout, and draw measures the children before sizing the
 * panel and placing them.
 */
#include "engine/ui/Panel.hpp"

#include "engine/ui/Theme.hpp"

#include <cmath>

namespace vesk::engine {

Panel::Panel(std::string title)
    : title_(std::move(title)), header_(std::make_shared<Label>()), content_(std::make_shared<LayoutGroup>())
{
    GroupLayout layout;
    layout.gap = 20;
    layout.horizontalAlign = HAlign::Center;
    content_->setLayout(layout);
}

void Panel::setTitle(std::string title)
{
    title_ = std::move(title);
    invalidate(INVALIDATION_DATA);
}

void Panel::addContent(std::shared_ptr<DisplayObject> child)
{
    content_->addChild(std::move(child));
    invalidate(INVALIDATION_LAYOUT);
}

void Panel::setPadding(float padding)
{
    padding_ = padding;
    invalidate(INVALIDATION_LAYOUT);
}

void Panel::initialize()
{
    const Theme& theme = Theme::look();
    background_ = std::make_shared<Quad>(10, 10, theme.panelColor);
    header_->setTextFormat(theme.headingFormat);
    // Added first so that it lies behind the header and content.
    addChild(background_);
    addChild(header_);
    addChild(content_);
}

void Panel::render(Renderer& renderer)
{
    // Content can change size through content() without the panel being told, so the layout is
    // redone for each render.
    invalidate(INVALIDATION_LAYOUT);
    Component::render(renderer);
}

void Panel::draw()
{
    header_->setText(title_);
    header_->setVisible(!title_.empty());
    header_->validate();
    content_->layoutChildren();
    // A header 30 high with padding 20 takes 50; content of 100 then makes the panel 20 + 50 + 100
    // + 20 = 190 high. Without a title the header takes no height.
    const float headerHeight = title_.empty() ? 0 : header_->actualHeight() + padding_;
    const float width = std::max(header_->actualWidth(), content_->actualWidth()) + padding_ * 2;
    saveMeasurements(width, padding_ + headerHeight + content_->actualHeight() + padding_);
    // The quad is 10 by 10, so a width of 300 needs a scale of 30.
    background_->setScaleX(actualWidth() / 10);
    background_->setScaleY(actualHeight() / 10);
    header_->setPosition(std::round((actualWidth() - header_->actualWidth()) / 2), padding_);
    content_->setPosition(std::round((actualWidth() - content_->actualWidth()) / 2), padding_ + headerHeight);
}

} // namespace vesk::engine
