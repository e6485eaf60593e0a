/*
 * Fills a panel with a wrapped message and a centred button row, and turns a tap in the row into a
 * close event followed by removal. An alert made by show() knows its manager; one constructed
 * directly has none, so a tap on it dispatches the event and leaves the alert in place.
 */
#include "engine/ui/Alert.hpp"

#include "engine/ui/PopUpManager.hpp"

namespace vesk::engine {

namespace {
constexpr float kMessageWidth = 440;
}

Alert::Alert(std::string title, std::string message, std::vector<std::string> buttons)
    : Panel(std::move(title)), message_(std::make_shared<Label>(std::move(message))),
      buttons_(std::make_shared<ButtonGroup>(std::move(buttons), true, 20))
{
    message_->setWordWrap(true);
    message_->setWidth(kMessageWidth);
    addContent(message_);
    addContent(buttons_);
    triggered_ = buttons_->addEventListener(ButtonGroup::TRIGGERED, [this](Event& event) {
        const std::string label = event.dataAs<std::string>() ? *event.dataAs<std::string>() : std::string();
        // Keep the alert alive while it removes itself.
        const std::shared_ptr<DisplayObject> self = shared_from_this();
        // Listeners get the label while the alert is still up. If one of them already removes it,
        // the isPopUp test below skips a second removal.
        dispatchEventWith(CLOSE, false, label);
        if (manager_ != nullptr && manager_->isPopUp(*this)) {
            manager_->removePopUp(*this, true);
        }
    });
}

std::shared_ptr<Alert> Alert::show(PopUpManager& manager, std::string title, std::string message,
                                   std::vector<std::string> buttons)
{
    auto alert = std::make_shared<Alert>(std::move(title), std::move(message), std::move(buttons));
    // The manager is not owned, so it has to outlive the alert's last tap.
    alert->manager_ = &manager;
    manager.addPopUp(alert, true, true);
    return alert;
}

} // namespace vesk::engine
