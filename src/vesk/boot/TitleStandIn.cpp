/*
 * Shows the title picture and turns the first finished touch on it into a game start, whose answer
 * comes back as a CLOSE or ACCEPT event. The start is either the installed GameStart or an
 * exchange over the shared WsClient, where the listeners for success and for both failures are
 * registered before the client is told to connect. Whichever fires first clears the group, so one
 * start has one outcome. Failures end in the exit alert and do not reach the title.
 */
#include "vesk/boot/TitleStandIn.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/boot/BootServices.hpp"
#include "vesk/common/display/IAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/TouchEvent.hpp"

namespace vesk::boot {

namespace {

// Shared by every title and looked up at the tap, so a replacement also applies to a title that is
// already built.
TitleScreen::GameStart& gameStart()
{
    static TitleScreen::GameStart start;
    return start;
}

void showConnectionError(const std::string& message)
{
    BootServices::get().showExitAlert(message);
}

std::string messageOf(const engine::Event& event)
{
    // Only a maintenance notice with non-empty text supplies its own wording; an event without a
    // message, another message type or an empty text falls through to the general one.
    if (const auto* error = event.dataAs<std::shared_ptr<data::Message>>()) {
        if (const auto maintenance = std::dynamic_pointer_cast<data::CmdServerMaintenance>(*error);
            maintenance && maintenance->message && !maintenance->message->empty()) {
            return *maintenance->message;
        }
    }
    return TitleScreen::NO_SERVER_MESSAGE;
}

// Connects (or reconnects and starts the game again) through the hub's channel.
void startThroughChannel(std::function<void(bool known)> done)
{
    net::WsClient& client = Vesk::wsClient();
    auto listeners = std::make_shared<engine::ListenerGroup>();
    listeners->add(client.addEventListener(net::WsClient::INITIALIZED, [listeners, done](engine::Event&) {
        // The handlers own the group that holds them, a cycle that clear() breaks. The local copy
        // keeps the group alive while it drops them.
        const auto keep = listeners;
        keep->clear();
        const auto& result = Vesk::wsClient().handshakeResult();
        if (result && *result == net::WsClient::HANDSHAKE_ERROR) {
            showConnectionError(TitleScreen::HANDSHAKE_ERROR_MESSAGE);
            return;
        }
        done(Vesk::loginData() && !Vesk::loginData()->isEmpty());
    }));
    for (const char* type : {net::WsClient::ERROR, net::WsClient::DISCONNECTED}) {
        listeners->add(client.addEventListener(type, [listeners](engine::Event& event) {
            const auto keep = listeners;
            keep->clear();
            showConnectionError(messageOf(event));
        }));
    }
    // A client that was initialized before has to reconnect first, and the start is sent only when
    // reconnect() returns true.
    if (!client.isInitialized()) {
        client.initialize();
    } else if (client.reconnect()) {
        client.sendStartGame();
    }
}

} // namespace

void TitleScreen::setGameStart(GameStart start)
{
    gameStart() = std::move(start);
}

TitleScreen::TitleScreen(const std::shared_ptr<common::IAssets>& assets)
{
    if (const auto texture = assets->getTexture(TITLE_IMAGE)) {
        addChild(std::make_shared<engine::Image>(texture));
    } else {
        // Without its picture the title still takes the tap anywhere.
        auto area = std::make_shared<engine::Quad>(640, 1136, 0x000000);
        area->setAlpha(0);
        addChild(area);
    }
    touch_ = addEventListener(engine::TouchEvent::TOUCH, [this](engine::Event& event) {
        if (static_cast<engine::TouchEvent&>(event).touch(*this, engine::TouchPhase::Ended)) {
            tap();
        }
    });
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

void TitleScreen::tap()
{
    if (starting_) {
        return;
    }
    starting_ = true;
    // The answer may arrive after the title is gone; the lock then fails and the answer is
    // dropped.
    const std::weak_ptr<TitleScreen*> self = self_;
    const auto done = [self](bool known) {
        if (const auto title = self.lock()) {
            (*title)->onGameStarted(known);
        }
    };
    if (gameStart()) {
        gameStart()(done);
    } else {
        startThroughChannel(done);
    }
}

void TitleScreen::onGameStarted(bool known)
{
    // A listener may release the last owner during the dispatch, so this holds the title until it
    // returns. The title must therefore be owned by a shared_ptr.
    const auto keep = shared_from_this();
    dispatchEventWith(known ? CLOSE : ACCEPT);
}

void openSignUp(engine::DisplayObjectContainer& /*parent*/, std::function<void()> onAccepted)
{
    onAccepted();
}

} // namespace vesk::boot
