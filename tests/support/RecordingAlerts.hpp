/*
 * Stands in for the alert display: showAlert() and showCallout() append what they are given, and
 * press() then plays the user by finding a button on a stored alert and running its callback. An
 * alert stays in the list after it closes, so a test can still read its text, while another press
 * on it throws.
 */
#pragma once
// Records the error reporter's alerts and callouts headless; tests press their buttons.

#include "vesk/errors/IErrorAlerts.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace vesk::testing {

class RecordingAlerts : public errors::IErrorAlerts {
public:
    struct Alert {
        std::string message;
        std::string title;
        std::vector<errors::AlertButton> buttons;
        bool open = true;

        [[nodiscard]] std::vector<std::string> labels() const
        {
            std::vector<std::string> result;
            for (const auto& b : buttons) {
                result.push_back(b.label);
            }
            return result;
        }
    };

    void showAlert(const std::string& message, const std::string& title,
                   std::vector<errors::AlertButton> buttons) override
    {
        alerts.push_back({message, title, std::move(buttons)});
    }
    void showCallout(const std::string& text) override { callouts.push_back(text); }

    // Presses the labelled button of alert `index` (the last one by default).
    void press(const std::string& label, std::size_t index = SIZE_MAX)
    {
        // With no alerts, size() - 1 wraps to SIZE_MAX and at() throws std::out_of_range.
        auto& alert = alerts.at(index == SIZE_MAX ? alerts.size() - 1 : index);
        if (!alert.open) {
            throw std::logic_error("alert is closed");
        }
        for (const auto& button : alert.buttons) {
            if (button.label == label) {
                // Closing comes before the callback, so the callback already finds the alert
                // closed.
                if (button.closesAlert) {
                    alert.open = false;
                }
                if (button.onPress) {
                    button.onPress();
                }
                return;
            }
        }
        throw std::logic_error("no button " + label);
    }

    std::vector<Alert> alerts;
    std::vector<std::string> callouts;
};

} // namespace vesk::testing
