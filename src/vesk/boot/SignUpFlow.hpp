#pragma once
// The boot screen's sign-up steps for a new player: the form, the confirmation, the registration
// (10110) and the game start (10000). The form and the confirmation are children of the boot
// screen; only the OK and retry dialogs are pop-ups. Every failure leads back to the form with the
// confirmed record; an accepted game start stores the login data and calls `done`.

#include "vesk/boot/SignUpData.hpp"

#include "engine/display/EventDispatcher.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vesk::engine {
class DisplayObjectContainer;
} // namespace vesk::engine

namespace vesk::data {
struct Message;
} // namespace vesk::data

namespace vesk::common {
class IAssets;
} // namespace vesk::common

namespace vesk::boot {

class SignUpConfirmDialog;
class SignUpFormDialog;

class SignUpFlow {
public:
    static constexpr const char* FORBIDDEN_WORD_MESSAGE = "登録できない単語が含まれています";
    static constexpr const char* REGISTER_ERROR_MESSAGE = "登録エラーが発生しました";

    enum class State { Form, Confirmation, Registering, Starting, Message, Done };

    struct Options {
        // Milliseconds since the Unix epoch, stamped on the login data; the system clock when empty.
        std::function<double()> wallClockMilliseconds;
    };

    // `parent` (the boot screen) must outlive the flow; `done` runs once, after the login data is set.
    SignUpFlow(engine::DisplayObjectContainer& parent, std::shared_ptr<common::IAssets> assets,
               std::function<void()> done, Options options = {});
    SignUpFlow(const SignUpFlow&) = delete;
    SignUpFlow& operator=(const SignUpFlow&) = delete;
    ~SignUpFlow();

    // Opens the form with no record.
    void start();

    [[nodiscard]] State state() const { return state_; }
    // The open form or confirmation, else null.
    [[nodiscard]] const std::shared_ptr<SignUpFormDialog>& form() const { return form_; }
    [[nodiscard]] const std::shared_ptr<SignUpConfirmDialog>& confirmation() const { return confirmation_; }
    [[nodiscard]] const std::optional<SignUpData>& record() const { return record_; }

private:
    void openForm();
    void onFormClosed();
    void onConfirmationClosed(int result);
    void sendRegister();
    void onRegisterReply(const std::shared_ptr<data::Message>& reply);
    void sendGameStart();
    void onGameStartReply(const std::shared_ptr<data::Message>& reply);
    // Sends through the channel; the reply reaches `onReply` while the flow lives, and a failed
    // send offers to send again.
    void send(const data::Message& cmd, int commandNo,
              void (SignUpFlow::*onReply)(const std::shared_ptr<data::Message>&),
              void (SignUpFlow::*resend)());
    // An error reply's maintenance message, else the registration error.
    [[nodiscard]] static std::string errorMessageOf(const std::shared_ptr<data::Message>& reply);
    // An OK dialog on the pop-up manager, then the form with the record.
    void showError(const std::string& message);

    engine::DisplayObjectContainer& parent_;
    std::shared_ptr<common::IAssets> assets_;
    std::function<void()> done_;
    Options options_;
    State state_ = State::Form;
    std::optional<SignUpData> record_;
    std::shared_ptr<SignUpFormDialog> form_;
    std::shared_ptr<SignUpConfirmDialog> confirmation_;
    engine::ListenerGroup listeners_;
    // Expires with the flow, so a late reply or dialog reaches nothing.
    std::shared_ptr<SignUpFlow*> self_ = std::make_shared<SignUpFlow*>(this);
};

} // namespace vesk::boot
