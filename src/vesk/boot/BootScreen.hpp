#pragma once
// The boot sequence as one display object. This form loads the client configuration, connects to
// the game server, starts the game and preloads the frame's assets; it dispatches "end" once the
// player is in. With
// `skipUnpacking` (the return to the title) it only connects again. A failure shows the "Error"
// alert whose single button ends the application.

#include "vesk/common/display/IAssets.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/EventDispatcher.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vesk::sspjplayer {
class SspjLoaderManager;
} // namespace vesk::sspjplayer

namespace vesk::boot {

class BootScreen : public engine::DisplayObjectContainer {
public:
    static constexpr const char* END = "end";
    static constexpr const char* BOOT_CAUTION = "BOOT_CAUTION";
    static constexpr const char* TITLE_BGM = "m_015";
    static constexpr const char* CAUTION_FILE = "ui/start/image/start_caution.jpg";
    static constexpr const char* TITLE_BGM_FILE = "sound/music/title/m_015.mp3";
    static constexpr const char* ERROR_TITLE = "Error";
    static constexpr const char* QUIT_LABEL = "終了する";
    static constexpr const char* NO_SERVER_MESSAGE = "サーバーと通信できません";
    static constexpr const char* HANDSHAKE_ERROR_MESSAGE = "初期通信エラー";

    // How a failure is shown and how the application ends; start-up installs them once.
    struct Services {
        // Shows the alert; `closed` runs when its button is tapped.
        std::function<void(const std::string& title, const std::string& message, const std::string& button,
                           std::function<void()> closed)>
            alert;
        std::function<void()> exit;
        // Loads what the frame and the first screens need into the root layer, then calls back
        // with the projects that failed (none: all loaded).
        std::function<void(const std::shared_ptr<common::IAssets>& assets,
                           std::function<void(std::vector<std::string>)> done)>
            preload;
    };
    static void installServices(Services services);

    explicit BootScreen(std::shared_ptr<common::IAssets> assets, bool skipUnpacking = false);
    ~BootScreen() override;

    // The caution picture and the title music of the packaged file tree.
    static void enqueuePkgAssets(utils::IAssetManager& store);
    // The title's assets; the title screen is not here yet, so none.
    static void enqueueAssets(utils::IAssetManager& store);
    // The title's projects; none yet.
    static void enqueueSspjs(sspjplayer::SspjLoaderManager& loader);

    [[nodiscard]] bool skipUnpacking() const { return skipUnpacking_; }
    void dispose() override;

private:
    void begin();
    void loadConfiguration();
    void connect();
    void onInitialized();
    void fail(const std::string& message);
    void preload();
    void finish();

    std::shared_ptr<common::IAssets> assets_;
    bool skipUnpacking_;
    bool begun_ = false;
    bool ended_ = false;
    engine::ListenerHandle added_;
    engine::ListenerGroup waiting_;
    std::shared_ptr<BootScreen*> self_ = std::make_shared<BootScreen*>(this);
};

} // namespace vesk::boot
