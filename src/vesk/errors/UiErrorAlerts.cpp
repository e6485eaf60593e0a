/*
 * Opens alerts and callouts through the pop-up manager and turns an alert's CLOSE event into the
 * matching button's action. The manager keeps an alert alive while it is shown; open_ holds just a
 * weak reference to it plus the handle of its CLOSE listener. That handle must stay stored for as
 * long as the alert can be pressed, because dropping it unregisters the listener.
 */
#include "vesk/errors/UiErrorAlerts.hpp"

#include "engine/ui/Alert.hpp"
#include "engine/ui/Callout.hpp"
#include "engine/ui/Label.hpp"
#include "engine/ui/PopUpManager.hpp"

namespace vesk::errors {

void UiErrorAlerts::showAlert(const std::string& message, const std::string& title,
                              std::vector<AlertButton> buttons)
{
    // Entries of destroyed alerts are cleared out on the next showAlert, which keeps the list from
    // growing without end.
    std::erase_if(open_, [](const Open& open) { return open.alert.expired(); });
    std::vector<std::string> labels;
    for (const auto& button : buttons) {
        labels.push_back(button.label);
    }
    // Added here rather than through Alert::show, so that the alert leaves only when a button says so.
    auto alert = std::make_shared<engine::Alert>(title, message, labels);
    manager_.addPopUp(alert, true, true);
    // The listener captures a raw pointer because a shared one would make the alert own itself
    // through its own listener and never be freed.
    engine::Alert* raw = alert.get();
    auto closed = alert->addEventListener(engine::Alert::CLOSE,
                                          [this, raw, buttons = std::move(buttons)](engine::Event& event) {
                                              const auto* label = event.dataAs<std::string>();
                                              for (const auto& button : buttons) {
                                                  // Buttons are told apart by label alone, so labels
                                                  // within one alert must differ: with duplicates the
                                                  // first one answers. An event without a label
                                                  // presses nothing.
                                                  if (label == nullptr || button.label != *label) {
                                                      continue;
                                                  }
                                                  // Copied out first: removing the alert releases this
                                                  // listener.
                                                  const auto onPress = button.onPress;
                                                  if (button.closesAlert && manager_.isPopUp(*raw)) {
                                                      manager_.removePopUp(*raw, true);
                                                  }
                                                  if (onPress) {
                                                      onPress();
                                                  }
                                                  return;
                                              }
                                          });
    open_.push_back({alert, std::move(closed)});
}

void UiErrorAlerts::showCallout(const std::string& text)
{
    auto label = std::make_shared<engine::Label>(text);
    const auto& root = *manager_.root();
    auto callout = engine::Callout::show(manager_, label, root, engine::Callout::Position::Any, true);
    // The callout was placed relative to the root, so it is moved to the middle afterwards.
    manager_.centerPopUp(*callout);
}

std::vector<std::shared_ptr<engine::Alert>> UiErrorAlerts::openAlerts() const
{
    std::vector<std::shared_ptr<engine::Alert>> alerts;
    for (const auto& open : open_) {
        // An alert can outlive its removal while someone else still holds it, so being alive is
        // not enough to count as open.
        if (auto alert = open.alert.lock(); alert && manager_.isPopUp(*alert)) {
            alerts.push_back(std::move(alert));
        }
    }
    return alerts;
}

} // namespace vesk::errors
