#pragma once
// A modal message: a title, a message and a row of buttons. A tap on a button dispatches "close"
// with the button's label and removes the alert through its pop-up manager.

#include "engine/ui/ButtonGroup.hpp"
#include "engine/ui/Panel.hpp"

namespace vesk::engine {

class PopUpManager;

class Alert : public Panel {
public:
    static constexpr const char* CLOSE = "close";

    Alert(std::string title, std::string message, std::vector<std::string> buttons);

    // Builds the alert and shows it as a modal, centred pop-up.
    static std::shared_ptr<Alert> show(PopUpManager& manager, std::string title, std::string message,
                                       std::vector<std::string> buttons = {"OK"});

    [[nodiscard]] Label& message() { return *message_; }
    [[nodiscard]] ButtonGroup& buttons() { return *buttons_; }
    [[nodiscard]] std::type_index styleKind() const override { return typeid(Alert); }

private:
    std::shared_ptr<Label> message_;
    std::shared_ptr<ButtonGroup> buttons_;
    ListenerHandle triggered_;
    PopUpManager* manager_ = nullptr;
};

} // namespace vesk::engine
