/*
 * Adds a selected flag to Button, with its own set of skins that falls back to the plain ones.
 * Taps arrive through trigger(), and both they and outside callers change the flag through
 * setIsSelected(), which stays silent when nothing changes.
 */
#include "engine/ui/ToggleButton.hpp"

namespace vesk::engine {

ToggleButton::ToggleButton(std::string label) : Button(std::move(label)) {}

void ToggleButton::setIsSelected(bool selected)
{
    if (selected != selected_) {
        selected_ = selected;
        invalidate(INVALIDATION_SELECTED);
        dispatchEventWith(CHANGE);
    }
}

void ToggleButton::setSelectedSkin(State state, std::shared_ptr<DisplayObject> skin)
{
    selectedSkins_[static_cast<std::size_t>(state)] = std::move(skin);
    invalidate(INVALIDATION_STYLES);
}

std::shared_ptr<DisplayObject> ToggleButton::currentSkin() const
{
    if (selected_) {
        const State shown = isEnabled() ? state() : State::Disabled;
        const auto& skin = selectedSkins_[static_cast<std::size_t>(shown)];
        if (skin || selectedSkins_[0]) {
            return skin ? skin : selectedSkins_[0];
        }
    }
    return Button::currentSkin();
}

void ToggleButton::trigger()
{
    // The base runs before the flip, so whatever it does still sees the old selection.
    Button::trigger();
    if (toggle_) {
        setIsSelected(!selected_);
    }
}

} // namespace vesk::engine
