#pragma once
// The alerts and the callout that the error reporter opens. The UI kit draws them; headless
// tests record them and press their buttons.

#include <functional>
#include <string>
#include <vector>

namespace vesk::errors {

struct AlertButton {
    std::string label;
    // Pressing closes the alert first, unless this is false.
    bool closesAlert = true;
    std::function<void()> onPress;
};

class IErrorAlerts {
public:
    virtual ~IErrorAlerts() = default;
    // A modal alert with the buttons in order.
    virtual void showAlert(const std::string& message, const std::string& title,
                           std::vector<AlertButton> buttons) = 0;
    // A modal callout in the middle of the screen holding a label with the text.
    virtual void showCallout(const std::string& text) = 0;
};

} // namespace vesk::errors
