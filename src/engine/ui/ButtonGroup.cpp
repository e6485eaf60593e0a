/*
 * Keeps one button per label, in label order, and repeats each button's trigger as the group's
 * own. A change of labels or factory replaces all the buttons, so changes made to individual
 * buttons are lost with them.
 */
#include "engine/ui/ButtonGroup.hpp"

namespace vesk::engine {

ButtonGroup::ButtonGroup(std::vector<std::string> labels, bool horizontal, float gap)
    : labels_(std::move(labels))
{
    GroupLayout layout;
    layout.type = horizontal ? GroupLayout::Type::Horizontal : GroupLayout::Type::Vertical;
    layout.gap = gap;
    layout.horizontalAlign = HAlign::Center;
    layout.verticalAlign = VAlign::Center;
    setLayout(layout);
    rebuild();
}

void ButtonGroup::setLabels(std::vector<std::string> labels)
{
    labels_ = std::move(labels);
    rebuild();
}

void ButtonGroup::setButtonFactory(ButtonFactory factory)
{
    factory_ = std::move(factory);
    rebuild();
}

void ButtonGroup::rebuild()
{
    // The handles go first, so the old buttons can no longer report to the group while they are
    // removed.
    listeners_.clear();
    for (const auto& button : buttons_) {
        button->removeFromParent(true);
    }
    buttons_.clear();
    for (const std::string& label : labels_) {
        std::shared_ptr<Button> button = factory_ ? factory_() : std::make_shared<Button>();
        button->setLabel(label);
        // The label is captured by value and stays valid when labels_ is replaced. It is also set
        // after the factory ran, so it overrides a label given there.
        listeners_.push_back(button->addEventListener(
            Button::TRIGGERED, [this, label](Event&) { dispatchEventWith(TRIGGERED, false, label); }));
        addChild(button);
        buttons_.push_back(std::move(button));
    }
    invalidate(INVALIDATION_LAYOUT);
}

} // namespace vesk::engine
