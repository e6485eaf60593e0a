#pragma once
// The error reporter's alerts and callout drawn by the UI kit: modal, centred alerts whose
// buttons close them unless they are meant to keep them open, and a modal callout in the middle
// of the screen holding a label.

#include "vesk/errors/IErrorAlerts.hpp"

#include "engine/display/EventDispatcher.hpp"

#include <memory>
#include <vector>

namespace vesk::engine {
class Alert;
class PopUpManager;
} // namespace vesk::engine

namespace vesk::errors {

class UiErrorAlerts : public IErrorAlerts {
public:
    // The manager must outlive this.
    explicit UiErrorAlerts(engine::PopUpManager& manager) : manager_(manager) {}

    void showAlert(const std::string& message, const std::string& title,
                   std::vector<AlertButton> buttons) override;
    void showCallout(const std::string& text) override;

    // The alerts on screen, oldest first.
    [[nodiscard]] std::vector<std::shared_ptr<engine::Alert>> openAlerts() const;

private:
    struct Open {
        std::weak_ptr<engine::Alert> alert;
        engine::ListenerHandle closed;
    };

    engine::PopUpManager& manager_;
    std::vector<Open> open_;
};

} // namespace vesk::errors
