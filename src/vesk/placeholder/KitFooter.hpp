#pragma once
// The footer of the placeholder run while the resources lack the common frame's project: six kit
// buttons that dispatch "triggered" with their destination, and a line for the marquee's text.

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/EventDispatcher.hpp"

#include <vector>

#include <memory>
#include <string>

namespace vesk::engine {
class Label;
} // namespace vesk::engine

namespace vesk::placeholder {

class KitFooter : public engine::DisplayObjectContainer {
public:
    static constexpr const char* TRIGGERED = "triggered";

    KitFooter();

    void setButtonsEnabled(bool enabled);
    [[nodiscard]] bool buttonsEnabled() const { return enabled_; }
    void setTicker(const std::string& text);
    [[nodiscard]] const std::string& ticker() const { return tickerText_; }

    void dispose() override;

private:
    bool enabled_ = false;
    std::string tickerText_;
    std::shared_ptr<engine::Label> ticker_;
    engine::ListenerGroup listeners_;
    std::vector<std::shared_ptr<engine::DisplayObject>> buttons_;
};

} // namespace vesk::placeholder
