/*
 * Runs the transfer in two pages, one after the other, with the state deciding what each event may
 * do. Closing the explanation page sends the request, the reply opens the code page, and closing
 * that page closes the screen. The state moves only forward, and closing can begin from an earlier
 * state, which cuts off the steps in between. One listener group serves whichever page is open, so
 * it is cleared before the next page registers its own listener.
 */
#include "vesk/migration/MigrationScreen.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/metrics/Tracker.hpp"
#include "vesk/migration/MigrationCodeDialog.hpp"
#include "vesk/migration/MigrationDialog.hpp"
#include "vesk/net/WsClient.hpp"

namespace vesk::migration {

MigrationScreen::MigrationScreen()
{
    titleBarAnimeName = TITLE_BAR_ANIME;
    closingLabel = CLOSING_LABEL;
    metrics::Tracker::sendScreenView(SCREEN_NAME);
}

MigrationScreen::~MigrationScreen() = default;

void MigrationScreen::setScreenArgs(std::shared_ptr<common::ScreenArgs> args)
{
    args_ = std::move(args);
    setRootAssets(args_ ? args_->assets : nullptr);
}

void MigrationScreen::initialize()
{
    ScreenWithTitleBar::initialize();
    firstPage_ = std::make_shared<MigrationDialog>(assets->getProject(common::Projects::COMMON6().id));
    firstPage_->title = FIRST_TITLE;
    firstPage_->text = FIRST_TEXT;
    pages_.add(firstPage_->addEventListener(CLOSED, [this](engine::Event&) {
        pages_.clear();
        firstPage_.reset();
        requestCode();
    }));
    addChild(firstPage_);
}

void MigrationScreen::requestCode()
{
    // Only the first call gets through: it moves the state to Waiting, so a repeated event cannot
    // ask for a second code, and neither can one that comes once closing has begun.
    if (state_ != State::Explanation) {
        return;
    }
    state_ = State::Waiting;
    data::CmdGetTransferCode cmd;
    cmd.transferData = Vesk::transferableDefaults();
    // The reply can arrive after the screen is gone. The callback therefore holds a weak pointer,
    // whose owner is dropped in dispose() and dies with the object; lock() then fails and the
    // reply is ignored.
    const std::weak_ptr<MigrationScreen*> self = self_;
    Vesk::wsClient().sendCommand(cmd, data::CmdGetTransferCode::CMD,
                                 [self](const std::shared_ptr<data::Message>& reply) {
                                     if (const auto screen = self.lock()) {
                                         (*screen)->onCode(reply);
                                     }
                                 });
}

void MigrationScreen::onCode(const std::shared_ptr<data::Message>& reply)
{
    const auto resp = std::dynamic_pointer_cast<data::CmdGetTransferCodeResp>(reply);
    // A reply that comes once closing has begun finds the state at Closing and opens no page.
    if (state_ != State::Waiting || !resp || disposed()) {
        return;
    }
    state_ = State::CodeShown;
    codePage_ = std::make_shared<MigrationCodeDialog>(assets->getProject(common::Projects::COMMON6().id));
    codePage_->title = CODE_TITLE;
    codePage_->text = MigrationCodeDialog::textFor(resp->code.value_or(""));
    pages_.add(codePage_->addEventListener(CLOSED, [this](engine::Event&) {
        pages_.clear();
        codePage_.reset();
        startClosing();
    }));
    addChild(codePage_);
}

void MigrationScreen::startClosing()
{
    if (isClosing) {
        return;
    }
    // Set before the base class starts its closing, so that onCode() turns away a reply arriving
    // while the closing label plays.
    state_ = State::Closing;
    pages_.clear();
    ScreenWithTitleBar::startClosing();
}

void MigrationScreen::dispose()
{
    if (disposed()) {
        return;
    }
    // Dropped first, so no pending reply can enter while the rest is torn down.
    self_.reset();
    pages_.clear();
    ScreenWithTitleBar::dispose();
    firstPage_.reset();
    codePage_.reset();
}

} // namespace vesk::migration
