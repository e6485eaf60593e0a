/*
 * Takes a new player from an empty form to stored login data, one step at a time. Each step sets
 * state_ and then opens a dialog or sends a command, and the listener or reply handler it
 * registered picks the next step. Form and confirmation alternate until the player confirms; the
 * record then goes out as a registration, and an accepted registration is followed by the game
 * start. record_ survives all these steps, so a return to the form can show it again. The
 * constructor opens nothing, so start() has to be called first.
 */
#include "vesk/boot/SignUpFlow.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/boot/SignUpConfirmDialog.hpp"
#include "vesk/boot/SignUpFormDialog.hpp"
#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/ShowPopUp.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/rules/AccountRules.hpp"
#include "vesk/net/ClientConfig.hpp"
#include "vesk/net/WsClient.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <chrono>
#include <cmath>

namespace vesk::boot {
namespace {

// Uses the system clock because the login time counts from the Unix epoch, which a steady clock
// does not promise.
double systemMilliseconds()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace

SignUpFlow::SignUpFlow(engine::DisplayObjectContainer& parent, std::shared_ptr<common::IAssets> assets,
                       std::function<void()> done, Options options)
    : parent_(parent), assets_(std::move(assets)), done_(std::move(done)), options_(std::move(options))
{
}

SignUpFlow::~SignUpFlow()
{
    // Listeners go first, so taking the dialogs off the parent cannot call back into a
    // half-destroyed flow.
    listeners_.clear();
    const std::shared_ptr<engine::DisplayObject> open[] = {form_, confirmation_};
    for (const auto& shown : open) {
        if (shown && !shown->disposed()) {
            shown->removeFromParent(true);
        }
    }
}

void SignUpFlow::start()
{
    // Dropping an earlier record makes the form open with empty inputs.
    record_.reset();
    openForm();
}

void SignUpFlow::openForm()
{
    state_ = State::Form;
    form_ = std::make_shared<SignUpFormDialog>(assets_, record_);
    listeners_.add(form_->addEventListener(common::SspjBasedControl::CLOSED,
                                           [this](engine::Event&) { onFormClosed(); }));
    parent_.addChild(form_);
}

void SignUpFlow::onFormClosed()
{
    // The next dialog adds its listener to the same group, so the closed form's listener is
    // dropped before that.
    listeners_.clear();
    // The move leaves form() null, while the local pointer keeps the closed form alive until its
    // record is copied.
    const auto closed = std::move(form_);
    if (!closed->signUpData) {
        openForm();
        return;
    }
    record_ = closed->signUpData;
    state_ = State::Confirmation;
    confirmation_ = std::make_shared<SignUpConfirmDialog>(assets_, *record_);
    listeners_.add(confirmation_->addEventListener(common::SspjBasedControl::CLOSED, [this](engine::Event&) {
        // Handed over by value, since onConfirmationClosed() drops confirmation_ before it looks
        // at the answer.
        onConfirmationClosed(confirmation_->result);
    }));
    parent_.addChild(confirmation_);
}

void SignUpFlow::onConfirmationClosed(int result)
{
    listeners_.clear();
    confirmation_.reset();
    // Anything but a yes leads back to the form, filled from record_.
    if (result == common::PopUpDialogBase::RESULT_YES) {
        sendRegister();
    } else {
        openForm();
    }
}

// Needs record_, which onFormClosed() sets before the confirmation opens. The command is built
// anew on each call, so the retry dialog can call this again.
void SignUpFlow::sendRegister()
{
    state_ = State::Registering;
    data::CmdPlayerRegister cmd;
    cmd.platform = static_cast<data::Uint>(net::WsClient::getPlatformId());
    cmd.name = record_->givenName;
    cmd.nickname = record_->nickname;
    cmd.birthmonth = static_cast<data::Uint>(record_->month);
    cmd.birthday = static_cast<data::Uint>(record_->dayOfMonth);
    send(cmd, data::CmdPlayerRegister::CMD, &SignUpFlow::onRegisterReply, &SignUpFlow::sendRegister);
}

void SignUpFlow::onRegisterReply(const std::shared_ptr<data::Message>& reply)
{
    const auto resp = std::dynamic_pointer_cast<data::CmdPlayerRegisterResp>(reply);
    // A null reply or one of another type, such as a maintenance notice, fails the cast and lands
    // here.
    if (!resp) {
        showError(errorMessageOf(reply));
    } else if (resp->status == 0) {
        sendGameStart();
    } else if (resp->status == 2) {
        showError(FORBIDDEN_WORD_MESSAGE);
    } else {
        showError(REGISTER_ERROR_MESSAGE);
    }
}

void SignUpFlow::sendGameStart()
{
    state_ = State::Starting;
    data::CmdGameStart cmd;
    cmd.platform = static_cast<data::Uint>(net::WsClient::getPlatformId());
    // A client without a uiid sends an empty text in its place.
    const auto uiid = Vesk::clientConfig().uiid();
    cmd.uiid = uiid ? data::uidText(*uiid) : std::string();
    send(cmd, data::CmdGameStart::CMD, &SignUpFlow::onGameStartReply, &SignUpFlow::sendGameStart);
}

void SignUpFlow::onGameStartReply(const std::shared_ptr<data::Message>& reply)
{
    const auto resp = std::dynamic_pointer_cast<data::CmdGameStartResp>(reply);
    if (!resp) {
        showError(errorMessageOf(reply));
        return;
    }
    if (resp->status != 0) {
        showError(REGISTER_ERROR_MESSAGE);
        return;
    }
    const double now =
        options_.wallClockMilliseconds ? options_.wallClockMilliseconds() : systemMilliseconds();
    // The clock yields a double but the time point takes whole milliseconds, so 1500.6 becomes
    // 1501.
    const auto millis = std::chrono::milliseconds(std::llround(now));
    Vesk::setLoginData(std::make_shared<model::LoginData>(resp->playerId, resp->name.value_or(""),
                                                          model::LoginData::Time(millis)));
    state_ = State::Done;
    if (done_) {
        // The callback runs from a local, so it may destroy this flow without destroying the
        // function being run. No member is touched after it.
        const auto done = std::move(done_);
        done();
    }
}

void SignUpFlow::send(const data::Message& cmd, int commandNo,
                      void (SignUpFlow::*onReply)(const std::shared_ptr<data::Message>&),
                      void (SignUpFlow::*resend)())
{
    // Locking this handle only tells whether the flow still exists; it does not prolong the flow's
    // life.
    const std::weak_ptr<SignUpFlow*> self = self_;
    const int seq = Vesk::wsClient().sendCommand(
        cmd, commandNo,
        [self, onReply](const std::shared_ptr<data::Message>& reply) {
            if (const auto flow = self.lock()) {
                ((*flow)->*onReply)(reply);
            }
        },
        true);
    // A sequence number of 0 or more counts as sent, and the reply handler takes over. A negative
    // one opens the retry dialog.
    if (seq >= 0) {
        return;
    }
    state_ = State::Message;
    const auto project = assets_ ? assets_->getProject(common::Projects::POPUP().id) : nullptr;
    common::showPopUp(engine::PopUpManager::current(), std::make_shared<common::CommandRetryDialog>(project),
                      [self, resend](int result) {
                          if (const auto flow = self.lock()) {
                              // Yes repeats just the step that failed: a game start that could not
                              // be sent is sent again without a second registration.
                              result == common::PopUpDialogBase::RESULT_YES ? ((*flow)->*resend)()
                                                                            : (*flow)->openForm();
                          }
                      });
}

std::string SignUpFlow::errorMessageOf(const std::shared_ptr<data::Message>& reply)
{
    const auto maintenance = std::dynamic_pointer_cast<data::CmdServerMaintenance>(reply);
    // A notice with a missing or empty text falls through to the registration error, so the dialog
    // is not left blank.
    if (maintenance && maintenance->message && !maintenance->message->empty()) {
        return *maintenance->message;
    }
    return REGISTER_ERROR_MESSAGE;
}

void SignUpFlow::showError(const std::string& message)
{
    // Stays in Message until the dialog closes; openForm() then sets Form. The dialog's result is
    // ignored, as there is one way on.
    state_ = State::Message;
    const auto project = assets_ ? assets_->getProject(common::Projects::POPUP().id) : nullptr;
    const std::weak_ptr<SignUpFlow*> self = self_;
    common::showPopUp(engine::PopUpManager::current(), std::make_shared<common::OkDialog>(project, message),
                      [self](int) {
                          if (const auto flow = self.lock()) {
                              (*flow)->openForm();
                          }
                      });
}

} // namespace vesk::boot
