#include "vesk/boot/BootScreen.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/common/display/ProjectLoadError.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/net/ClientConfig.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/display/Quad.hpp"
#include "engine/ui/Alert.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <filesystem>

namespace vesk::boot {
namespace {

BootScreen::Services& services()
{
    static BootScreen::Services installed;
    return installed;
}

void showAlert(const std::string& title, const std::string& message, const std::string& button,
               std::function<void()> closed)
{
    if (services().alert) {
        services().alert(title, message, button, std::move(closed));
        return;
    }
    auto* manager = engine::PopUpManager::current();
    if (manager == nullptr) {
        closed();
        return;
    }
    const auto alert = engine::Alert::show(*manager, title, message, {button});
    // The alert keeps the handler alive as long as it exists.
    auto handle = std::make_shared<engine::ListenerHandle>();
    *handle = alert->addEventListener(engine::Alert::CLOSE,
                                      [handle, closed = std::move(closed)](engine::Event&) { closed(); });
}

std::string messageOf(const engine::Event& event)
{
    if (const auto* error = event.dataAs<std::shared_ptr<data::Message>>()) {
        if (const auto maintenance = std::dynamic_pointer_cast<data::CmdServerMaintenance>(*error);
            maintenance && maintenance->message && !maintenance->message->empty()) {
            return *maintenance->message;
        }
    }
    return BootScreen::NO_SERVER_MESSAGE;
}

} // namespace

void BootScreen::installServices(Services services)
{
    boot::services() = std::move(services);
}

BootScreen::BootScreen(std::shared_ptr<common::IAssets> assets, bool skipUnpacking)
    : assets_(std::move(assets)), skipUnpacking_(skipUnpacking)
{
    addChild(std::make_shared<engine::Quad>(640, 1136, 0x000000));
    added_ = addEventListener(ADDED_TO_STAGE, [this](engine::Event&) { begin(); });
}

BootScreen::~BootScreen() = default;

void BootScreen::enqueuePkgAssets(utils::IAssetManager& store)
{
    store.enqueueWithName(std::filesystem::path(utils::AssetUtil::resolveNativePkgFile(CAUTION_FILE)),
                          BOOT_CAUTION);
    store.enqueueWithName(std::filesystem::path(utils::AssetUtil::resolveNativePkgFile(TITLE_BGM_FILE)),
                          TITLE_BGM);
}

void BootScreen::enqueueAssets(utils::IAssetManager&) {}

void BootScreen::enqueueSspjs(sspjplayer::SspjLoaderManager&) {}

void BootScreen::begin()
{
    if (begun_) {
        return;
    }
    begun_ = true;
    added_.reset();
    if (skipUnpacking_) {
        connect();
    } else {
        loadConfiguration();
    }
}

void BootScreen::loadConfiguration()
{
    net::ClientConfig& config = Vesk::clientConfig();
    waiting_.add(config.addEventListener(net::ClientConfig::COMPLETE, [this](engine::Event&) {
        waiting_.clear();
        connect();
    }));
    for (const char* type : {net::ClientConfig::IO_ERROR, net::ClientConfig::FATAL_ERROR}) {
        waiting_.add(config.addEventListener(type, [this](engine::Event& event) {
            waiting_.clear();
            const auto* data = event.dataAs<net::ClientConfigMessage>();
            fail(data != nullptr ? data->message : std::string(NO_SERVER_MESSAGE));
        }));
    }
    config.loadXML();
}

void BootScreen::connect()
{
    net::WsClient& client = Vesk::wsClient();
    waiting_.add(
        client.addEventListener(net::WsClient::INITIALIZED, [this](engine::Event&) { onInitialized(); }));
    for (const char* type : {net::WsClient::ERROR, net::WsClient::DISCONNECTED}) {
        waiting_.add(client.addEventListener(type, [this](engine::Event& event) {
            waiting_.clear();
            fail(messageOf(event));
        }));
    }
    if (!client.isInitialized()) {
        client.initialize();
    } else if (client.reconnect()) {
        client.sendStartGame();
    }
}

void BootScreen::onInitialized()
{
    waiting_.clear();
    const auto& result = Vesk::wsClient().handshakeResult();
    if (result && *result == net::WsClient::HANDSHAKE_ERROR) {
        fail(HANDSHAKE_ERROR_MESSAGE);
    } else if (Vesk::loginData() && !Vesk::loginData()->isEmpty()) {
        preload();
    } else {
        fail(NO_SERVER_MESSAGE);
    }
}

void BootScreen::fail(const std::string& message)
{
    showAlert(ERROR_TITLE, message, QUIT_LABEL, [] {
        if (services().exit) {
            services().exit();
        }
    });
}

void BootScreen::preload()
{
    if (!services().preload) {
        finish();
        return;
    }
    const std::weak_ptr<BootScreen*> self = self_;
    services().preload(assets_, [self](const std::vector<std::string>& failures) {
        const auto screen = self.lock();
        if (!screen || (*screen)->disposed()) {
            return;
        }
        if (!failures.empty()) {
            throw common::projectLoadError(failures);
        }
        (*screen)->finish();
    });
}

void BootScreen::finish()
{
    if (ended_) {
        return;
    }
    ended_ = true;
    // The listener of "end" usually removes and disposes this screen.
    const auto keep = shared_from_this();
    dispatchEventWith(END);
}

void BootScreen::dispose()
{
    waiting_.clear();
    added_.reset();
    assets_.reset();
    DisplayObjectContainer::dispose();
}

} // namespace vesk::boot
