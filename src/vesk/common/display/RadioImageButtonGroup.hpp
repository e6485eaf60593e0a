#pragma once
// Keeps exactly one of several toggle buttons selected: a tap on another selects it and
// deselects the rest, and a tap on the selected one leaves it selected.

#include "engine/display/EventDispatcher.hpp"

#include <memory>
#include <vector>

namespace vesk::sspjplayer {
class ImageButton;
} // namespace vesk::sspjplayer

namespace vesk::common {

class RadioImageButtonGroup {
public:
    RadioImageButtonGroup() = default;
    RadioImageButtonGroup(const RadioImageButtonGroup&) = delete;
    RadioImageButtonGroup& operator=(const RadioImageButtonGroup&) = delete;

    // Appends a toggle button and follows its "change"; null throws ArgumentError "item is null".
    void addItem(const std::shared_ptr<sspjplayer::ImageButton>& button);
    [[nodiscard]] std::size_t size() const { return buttons_.size(); }
    // The first selected button's index, or -1.
    [[nodiscard]] int selectedIndex() const;
    // Selects that button and deselects the others; outside 0 to size - 1 throws ArgumentError
    // "index out of range: " and the index.
    void setSelectedIndex(int index);

private:
    void onChange(const sspjplayer::ImageButton& button);

    std::vector<std::weak_ptr<sspjplayer::ImageButton>> buttons_;
    engine::ListenerGroup listeners_;
    bool settingButtons_ = false;
};

} // namespace vesk::common
