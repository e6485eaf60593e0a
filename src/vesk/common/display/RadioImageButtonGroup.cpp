/*
 * Keeps a single selection over a list of weakly held buttons. A button's CHANGE event leads to
 * onChange, which finds the button's position and passes it to setSelectedIndex, where the
 * selected states are rewritten. While that rewrite runs, settingButtons_ makes onChange ignore
 * the events it causes.
 */
#include "vesk/common/display/RadioImageButtonGroup.hpp"

#include "vesk/sspjplayer/player/ImageButton.hpp"

#include "engine/app/ArgumentError.hpp"

namespace vesk::common {

void RadioImageButtonGroup::addItem(const std::shared_ptr<sspjplayer::ImageButton>& button)
{
    if (!button) {
        throw engine::ArgumentError("item is null");
    }
    buttons_.push_back(button);
    listeners_.add(button->addEventListener(sspjplayer::ImageButton::CHANGE,
                                            [this, raw = button.get()](engine::Event&) { onChange(*raw); }));
}

int RadioImageButtonGroup::selectedIndex() const
{
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const auto button = buttons_[i].lock();
        if (button && button->isToggleMode() && button->isSelected()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void RadioImageButtonGroup::onChange(const sspjplayer::ImageButton& button)
{
    if (settingButtons_) {
        return;
    }
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // An expired entry locks to null and cannot match. It also keeps its place in the list, so
        // the indexes of later buttons do not shift.
        if (buttons_[i].lock().get() == &button) {
            setSelectedIndex(static_cast<int>(i));
            return;
        }
    }
}

void RadioImageButtonGroup::setSelectedIndex(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) {
        throw engine::ArgumentError("index out of range: " + std::to_string(index));
    }
    // Set before the loop so that a CHANGE raised by setIsSelected does not re-enter this method.
    // With three toggle buttons and index 1, the loop passes false, true, false.
    settingButtons_ = true;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (const auto button = buttons_[i].lock(); button && button->isToggleMode()) {
            button->setIsSelected(static_cast<int>(i) == index);
        }
    }
    settingButtons_ = false;
}

} // namespace vesk::common
