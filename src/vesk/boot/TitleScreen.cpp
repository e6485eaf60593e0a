/*
 * Runs the title: it shows the picture and its animated buttons, connects to the server on a tap,
 * and ends with one ACCEPT or CLOSE event. The handshake result decides whether the terms, the
 * transfer code dialog or the end of the title comes next. isMigrationMode_ remembers which button
 * began the connection, and state_ drops taps and late replies that do not fit the current step.
 * Failures and refusals lead back to Idle, where the player can try again. Callbacks that may
 * outlive the screen hold a weak pointer and test disposed() before they touch it.
 */
#include "vesk/boot/TitleScreen.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/boot/BootServices.hpp"
#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/IControlPlayer.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/common/display/dialog/SimpleTextInputDialog.hpp"
#include "vesk/common/display/dialog/TextViewer.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/detail/Text.hpp"
#include "vesk/home/Home.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"
#include "vesk/utils/DeviceUtil.hpp"

#include "engine/app/Application.hpp"
#include "engine/app/ArgumentError.hpp"
#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/ui/PopUpManager.hpp"

namespace vesk::boot {
namespace {

constexpr float kBlackAlpha = 0.5F;

// Created on first use, so it exists whichever comes first, installServices() or a reader.
TitleScreen::Services& services()
{
    static TitleScreen::Services installed;
    return installed;
}

void playSE(const char* id)
{
    common::SoundManager::instance().playSE(id, true);
}

// The maintenance reply's own message, or none.
std::optional<std::string> maintenanceMessage(const std::shared_ptr<data::Message>& message)
{
    const auto maintenance = std::dynamic_pointer_cast<data::CmdServerMaintenance>(message);
    if (maintenance && maintenance->message && !maintenance->message->empty()) {
        return *maintenance->message;
    }
    return std::nullopt;
}

std::string connectionMessageOf(const engine::Event& event)
{
    // Events that carry no message, or one without a maintenance text, get the general no-server
    // text.
    if (const auto* data = event.dataAs<std::shared_ptr<data::Message>>()) {
        if (auto message = maintenanceMessage(*data)) {
            return *message;
        }
    }
    return TitleScreen::NO_SERVER_MESSAGE;
}

// Through the installed opener, else the boot's application; both open https addresses only.
void openUrl(const std::string& url)
{
    if (services().openUrl) {
        (void)services().openUrl(url);
        return;
    }
    try {
        if (engine::Application* application = BootServices::get().application) {
            (void)application->openUrl(url);
        }
    } catch (const engine::Error&) {
        // Neither is installed: there is no browser to hand the address to.
    }
}

std::shared_ptr<common::IControlPlayer> makePlayer(const std::shared_ptr<sspjplayer::Project>& project)
{
    const auto& make = common::SspjBasedControl::services().makePlayer;
    // The factory is the one shared with the other animated controls. It must be installed before
    // a title with a START project is initialized, or initialize() ends with this error.
    if (!make) {
        throw engine::Error("TitleScreen: no player factory installed");
    }
    return make(project);
}

common::ControlPart buttonPart(bool generatedDownCell)
{
    common::ControlPart part;
    part.objectType = "button";
    part.generateDownCell = generatedDownCell;
    return part;
}

} // namespace

void TitleScreen::installServices(Services installed)
{
    services() = std::move(installed);
}

TitleScreen::TitleScreen(std::shared_ptr<common::IAssets> assets) : assets_(std::move(assets))
{
    setUseThemeStyle(false);
    setSize(engine::Stage::DESIGN_WIDTH, engine::Stage::DESIGN_HEIGHT);
}

TitleScreen::~TitleScreen() = default;

void TitleScreen::enqueueAssets(utils::IAssetManager& assets)
{
    assets.enqueueWithName(std::string(TITLE_IMAGE_FILE), std::string(TITLE_IMAGE));
}

void TitleScreen::enqueueSspjs(sspjplayer::SspjLoaderManager& manager)
{
    manager.addProject(common::Projects::START());
}

void TitleScreen::dropAssets(common::IAssets& assets)
{
    assets.removeAsset(TITLE_IMAGE, true);
    // Removal hands the project back and it is disposed here; a project that was not loaded gives
    // null and is skipped.
    if (const auto project = assets.removeProject(common::Projects::START().id)) {
        project->dispose();
    }
}

void TitleScreen::initialize()
{
    std::shared_ptr<engine::DisplayObject> picture;
    // Having no assets at all is treated like a missing texture.
    if (const auto texture = assets_ ? assets_->getTexture(TITLE_IMAGE) : nullptr) {
        picture = std::make_shared<engine::Image>(texture);
    } else {
        // Without its picture the title still takes a tap anywhere.
        auto area =
            std::make_shared<engine::Quad>(engine::Stage::DESIGN_WIDTH, engine::Stage::DESIGN_HEIGHT, 0);
        area->setAlpha(0);
        picture = area;
    }
    addChild(picture);
    // The listener belongs to the picture itself, so it holds a raw pointer; a shared one would
    // keep the picture alive forever. Only the start of a touch counts, so one press gives one
    // tap.
    listeners_.add(
        picture->addEventListener(engine::TouchEvent::TOUCH, [this, raw = picture.get()](engine::Event& e) {
            if (static_cast<engine::TouchEvent&>(e).touch(*raw, engine::TouchPhase::Began)) {
                tapToStart();
            }
        }));

    // Without the START project the title keeps its picture, which still takes the tap.
    if (const auto project = assets_ ? assets_->getProject(common::Projects::START().id) : nullptr) {
        addPlayers(project);
    }

    // Added after the picture and the players so that it dims both. It stays hidden until
    // showTerms() turns it on, and becomeIdle() hides it again.
    black_ =
        std::make_shared<engine::Quad>(engine::Stage::DESIGN_WIDTH, engine::Stage::DESIGN_HEIGHT, 0x000000);
    black_->setAlpha(kBlackAlpha);
    black_->setVisible(false);
    addChild(black_);
}

// Makes two players from the same project because the animations run differently: "start_btn"
// plays once, "start_loop" repeats. Each gets its own table of the parts that act as buttons.
void TitleScreen::addPlayers(const std::shared_ptr<sspjplayer::Project>& project)
{
    auto buttonParts = std::make_shared<common::ControlPartTable>();
    (*buttonParts)[DATA_PART] = buttonPart(false);
    (*buttonParts)[INQUIRY_PART] = buttonPart(false);
    buttons_ = makePlayer(project);
    buttons_->setParts(buttonParts);
    buttons_->setIsRepeatMode(false);
    buttons_->start({}, "start_btn");

    auto loopParts = std::make_shared<common::ControlPartTable>();
    (*loopParts)[TAP_PART] = buttonPart(true);
    player_ = makePlayer(project);
    player_->setParts(loopParts);
    player_->setIsRepeatMode(true);
    player_->start({}, "start_loop");

    for (const auto& shown : {buttons_, player_}) {
        addChild(shown->display());
        shown->layoutAtCenter();
        shown->play();
        // Both players report to the same handler, which tells the parts apart by name alone, so
        // names must differ across the two tables.
        listeners_.add(shown->onPartTriggered([this](const std::string& partName) { onPart(partName); }));
    }
}

void TitleScreen::onPart(const std::string& partName)
{
    if (state_ != State::Idle) {
        return;
    }
    if (partName == DATA_PART) {
        // Set before connect(), because the handlers that read the handshake result choose their
        // next step by it.
        isMigrationMode_ = true;
        connect();
    } else if (partName == INQUIRY_PART) {
        // The inquiry page opens without a connection and leaves the state Idle, so the title
        // stays usable.
        playSE(common::SoundManager::SE_DONE);
        openUrl(home::Home::getInquiryPageUrl());
    } else if (partName == TAP_PART) {
        tapToStart();
    }
}

// Reached from the picture and from the tap part; the state test drops a second call while a step
// is running.
void TitleScreen::tapToStart()
{
    if (state_ != State::Idle) {
        return;
    }
    // Clears the mode left by an earlier press on the data button, which would otherwise turn this
    // tap into a transfer.
    isMigrationMode_ = false;
    // A player who refused the terms had already got through the connection, so the next tap goes
    // straight back to the terms.
    if (isRuleRejected_) {
        showTerms();
    } else {
        connect();
    }
}

void TitleScreen::connect()
{
    playSE(common::SoundManager::SE_DONE);
    if (player_) {
        player_->pause();
    }
    // Blocks further taps while the connection is made. becomeIdle() lifts this after a failure,
    // onTermsText() once the terms can be shown.
    setTouchable(false);
    state_ = State::Connecting;

    net::WsClient& client = Vesk::wsClient();
    // The listeners are in place before initialize() or reconnect() runs, so an event raised
    // during those calls is not missed.
    for (const char* type : {net::WsClient::INITIALIZED, net::WsClient::ERROR, net::WsClient::DISCONNECTED}) {
        channel_.add(
            client.addEventListener(type, [this](engine::Event& event) { onConnectionEvent(event); }));
    }
    if (!client.isInitialized()) {
        try {
            client.initialize();
        } catch (const engine::Error&) {
            // No device id: the channel cannot open, as when the native side refuses.
        }
        // One test covers both a thrown error and a quiet refusal. If the client did initialize,
        // the rest follows from its events.
        if (!client.isInitialized()) {
            channel_.clear();
            failConnection(NO_SERVER_MESSAGE);
        }
        return;
    }
    if (!client.reconnect()) {
        // No event is awaited after a refused reconnect, so the listeners are dropped before the
        // failure is shown.
        channel_.clear();
        failConnection(NO_SERVER_MESSAGE);
        return;
    }
    goOnAfterReconnect();
}

// Goes on from a handshake result the client already holds. With none, an empty one or an error,
// it returns with the listeners still in place and lets the coming event decide.
void TitleScreen::goOnAfterReconnect()
{
    const auto& result = Vesk::wsClient().handshakeResult();
    if (!result || result->empty() || *result == net::WsClient::HANDSHAKE_ERROR) {
        // The connection is made again: its handshake reports through the three events.
        return;
    }
    // The transfer code can be asked for with any usable result, so this comes before the result
    // is looked at more closely.
    if (isMigrationMode_) {
        channel_.clear();
        showCodeInput();
    } else if (*result == "0") {
        channel_.clear();
        showTerms();
    } else {
        // The reply to this game start brings one of the three events.
        Vesk::wsClient().sendStartGame();
    }
}

void TitleScreen::onConnectionEvent(const engine::Event& event)
{
    // One event settles the attempt. The other listeners go with it, so a later disconnect cannot
    // start a second step.
    channel_.clear();
    const net::WsClient& client = Vesk::wsClient();
    const auto& result = client.handshakeResult();
    // INITIALIZED counts only with a live connection and a non-empty result. The null test stands
    // before the reads of the result here and in the branches below.
    if (event.type() != net::WsClient::INITIALIZED || !client.isConnected() || !result || result->empty()) {
        failConnection(connectionMessageOf(event));
    } else if (*result == net::WsClient::HANDSHAKE_ERROR) {
        failConnection(HANDSHAKE_ERROR_MESSAGE);
    } else if (*result == "0") {
        // For a result of "0", a plain tap leads to the terms and the data button to the code
        // dialog.
        isMigrationMode_ ? showCodeInput() : showTerms();
    } else if (Vesk::loginData() && !Vesk::loginData()->isEmpty()) {
        isMigrationMode_ ? showCodeInput() : dispatchOnce(CLOSE);
    } else {
        // A known device whose game start was refused signs up again.
        showTerms();
    }
}

void TitleScreen::failConnection(const std::string& message)
{
    playSE(common::SoundManager::SE_CANCEL);
    // Nothing is left to do after the message, as the title returns to Idle at once and not when
    // the dialog closes.
    showMessage(message, nullptr);
    becomeIdle();
}

// Undoes what connect() and showTerms() changed: the state, the dimming, the paused loop and the
// touch lock. Needs black_, so it may run only between initialize() and dispose().
void TitleScreen::becomeIdle()
{
    state_ = State::Idle;
    black_->setVisible(false);
    if (player_) {
        player_->play();
    }
    setTouchable(true);
}

void TitleScreen::showTerms()
{
    state_ = State::Terms;
    black_->setVisible(true);
    const std::string path =
        utils::DeviceUtil::osType() == utils::DeviceUtil::IOS ? TERMS_FILE_IOS : TERMS_FILE;
    // The text may arrive after the boot has removed the title, so the handler must not keep the
    // screen alive or assume it is still there.
    const std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    common::NativeFileUtil::TextHandler handler = [weak](const std::string&,
                                                         std::optional<std::string> text) {
        const auto alive = weak.lock();
        if (alive && !alive->disposed()) {
            static_cast<TitleScreen&>(*alive).onTermsText(text);
        }
    };
    if (services().loadText) {
        services().loadText(path, std::move(handler));
    } else {
        common::NativeFileUtil::loadText(path, std::move(handler));
    }
}

void TitleScreen::onTermsText(const std::optional<std::string>& text)
{
    // A text that arrives once the title has moved on is dropped, so no viewer opens over another
    // step.
    if (state_ != State::Terms) {
        return;
    }
    // Only a missing text is a failure; an empty one still opens the viewer.
    if (!text) {
        playSE(common::SoundManager::SE_CANCEL);
        showMessage(TERMS_UNREADABLE, nullptr);
        becomeIdle();
        return;
    }
    // The viewer is a child of this screen and needs the touches that connect() blocked. Taps
    // reaching the title itself are still dropped, because the state is Terms.
    setTouchable(true);
    textViewer_ = std::make_shared<common::TextViewer>(assets_, false, false);
    textViewer_->isHTML = false;
    textViewer_->scrollTextFontSize = TERMS_FONT_SIZE;
    textViewer_->scrollTextLeading = TERMS_LEADING;
    textViewer_->setTitle(TERMS_TITLE);
    textViewer_->setText(*text);
    viewer_.add(textViewer_->addEventListener(common::TextViewer::ACCEPT, [this](engine::Event&) {
        // Listeners and viewer are let go before the event goes out, since whoever receives ACCEPT
        // may remove the title.
        viewer_.clear();
        textViewer_.reset();
        dispatchOnce(ACCEPT);
    }));
    viewer_.add(textViewer_->addEventListener(common::TextViewer::REJECT, [this](engine::Event&) {
        viewer_.clear();
        textViewer_.reset();
        // Remembered for the next tap, which then opens the terms without connecting again.
        isRuleRejected_ = true;
        becomeIdle();
    }));
    addChild(textViewer_);
}

void TitleScreen::showCodeInput()
{
    state_ = State::TransferCode;
    auto* manager = engine::PopUpManager::current();
    if (manager == nullptr) {
        becomeIdle();
        return;
    }
    // The same constant limits the input and fills the message, so the length the player reads is
    // the length allowed.
    auto dialog = std::make_shared<common::SimpleTextInputDialog>(
        "", CODE_LENGTH, CODE_TITLE, data::detail::fill(CODE_MESSAGE, {std::to_string(CODE_LENGTH)}));
    popUps_.add(dialog->addEventListener(common::SimpleTextInputDialog::OK, [this](engine::Event& event) {
        // Drops the listeners for OK and CANCEL together, so one answer settles the dialog.
        popUps_.clear();
        const auto* code = event.dataAs<std::string>();
        // Confirming without a code is treated like a cancel.
        if (code == nullptr || code->empty()) {
            becomeIdle();
        } else {
            sendTransfer(*code);
        }
    }));
    popUps_.add(dialog->addEventListener(common::SimpleTextInputDialog::CANCEL, [this](engine::Event&) {
        popUps_.clear();
        becomeIdle();
    }));
    manager->addPopUp(dialog);
}

// Also the target of the retry dialog, which keeps the code by value because the text input dialog
// may be gone by then.
void TitleScreen::sendTransfer(const std::string& code)
{
    state_ = State::Transferring;
    data::CmdUseTransferCode cmd;
    cmd.platform = static_cast<data::Uint>(net::WsClient::getPlatformId());
    cmd.code = code;
    const std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    const int seq = Vesk::wsClient().sendCommand(
        cmd, data::CmdUseTransferCode::CMD,
        [weak](const std::shared_ptr<data::Message>& reply) {
            const auto alive = weak.lock();
            if (alive && !alive->disposed()) {
                static_cast<TitleScreen&>(*alive).onTransferReply(reply);
            }
        },
        true);
    // A number of 0 or more means the command went out and onTransferReply() takes over. The code
    // below handles a failed send.
    if (seq >= 0) {
        return;
    }
    auto* manager = engine::PopUpManager::current();
    const auto project = assets_ ? assets_->getProject(common::Projects::POPUP().id) : nullptr;
    if (manager == nullptr) {
        becomeIdle();
        return;
    }
    auto retry = std::make_shared<common::CommandRetryDialog>(project);
    popUps_.add(retry->addEventListener(
        common::SspjBasedControl::CLOSED, [this, manager, raw = retry.get(), code](engine::Event&) {
            popUps_.clear();
            // Read before the dialog is removed, since the removal may dispose it.
            const bool again = raw->result == common::PopUpDialogBase::RESULT_YES;
            if (manager->isPopUp(*raw)) {
                manager->removePopUp(*raw, true);
            }
            again ? sendTransfer(code) : becomeIdle();
        }));
    manager->addPopUp(retry);
}

void TitleScreen::onTransferReply(const std::shared_ptr<data::Message>& reply)
{
    // A reply counts only while it is awaited; one that comes after the state has changed is
    // ignored.
    if (state_ != State::Transferring) {
        return;
    }
    bool transferred = false;
    // Starts from failure, so a null reply, a status other than 0 or missing transfer data needs
    // no branch of its own. Only a maintenance notice or a success replaces the text.
    std::string message = TRANSFER_FAILED;
    if (const auto resp = std::dynamic_pointer_cast<data::CmdUseTransferCodeResp>(reply)) {
        if (resp->status == 0 && resp->transferData && !resp->transferData->empty()) {
            try {
                // The hub checks the whole text before it touches the store.
                Vesk::setTransferableDefaults(*resp->transferData);
                // Reached only when the data was accepted without an error; a refusal jumps past
                // this to the catch and keeps the failure text.
                transferred = true;
                message = TRANSFER_SUCCEEDED;
            } catch (const engine::ArgumentError&) {
                transferred = false;
            }
        }
    } else if (auto maintenance = maintenanceMessage(reply)) {
        message = *maintenance;
    }
    // The flag is captured by value because the dialog closes long after this method has returned.
    // The screen comes in as an argument, so the function never runs on one that is gone.
    showMessage(message, [transferred](TitleScreen& self) {
        transferred ? self.dispatchOnce(CLOSE) : self.becomeIdle();
    });
}

void TitleScreen::showMessage(const std::string& message, std::function<void(TitleScreen&)> then)
{
    auto* manager = engine::PopUpManager::current();
    const auto project = assets_ ? assets_->getProject(common::Projects::POPUP().id) : nullptr;
    if (manager == nullptr) {
        // With no pop-up manager the follow-up runs at once, or the title would stay stuck in its
        // current state.
        if (then) {
            then(*this);
        }
        return;
    }
    auto dialog = std::make_shared<common::OkDialog>(project, message);
    const std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    // The subscription is held by the dialog's own listener and not by a member group, so
    // dispose() of the title does not cut it and the dialog can still take itself off the manager.
    auto handle = std::make_shared<engine::ListenerHandle>();
    // The dialog outlives the title when the boot removes it first; the handle goes with the dialog.
    *handle =
        dialog->addEventListener(common::SspjBasedControl::CLOSED, [handle, weak, manager, raw = dialog.get(),
                                                                    then = std::move(then)](engine::Event&) {
            const auto keep = handle;
            // The dialog is removed whether or not the title still lives; only the follow-up
            // depends on that.
            if (manager->isPopUp(*raw)) {
                manager->removePopUp(*raw, true);
            }
            const auto alive = weak.lock();
            if (then && alive && !alive->disposed()) {
                then(static_cast<TitleScreen&>(*alive));
            }
            // Ends the subscription last, after the captured values have been used.
            keep->reset();
        });
    manager->addPopUp(dialog);
}

void TitleScreen::dispatchOnce(const char* type)
{
    // Done is final: whichever of ACCEPT and CLOSE comes first wins, and a second one is
    // swallowed.
    if (state_ == State::Done) {
        return;
    }
    state_ = State::Done;
    // A listener may drop the last outside reference to the title, so this one keeps it alive
    // until the dispatch has returned.
    const auto keep = shared_from_this();
    dispatchEventWith(type);
}

void TitleScreen::dispose()
{
    if (disposed()) {
        return;
    }
    // All listeners go before the base class takes the children apart, so nothing can call into a
    // screen that is being torn down.
    channel_.clear();
    popUps_.clear();
    viewer_.clear();
    listeners_.clear();
    Component::dispose();
    // Loops over the addresses of the members, so that reset() empties the members themselves and
    // not copies of the pointers.
    for (auto* shown : {&buttons_, &player_}) {
        if (*shown) {
            (*shown)->dispose();
            shown->reset();
        }
    }
    textViewer_.reset();
    black_.reset();
    assets_.reset();
}

} // namespace vesk::boot
