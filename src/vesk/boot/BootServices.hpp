#pragma once
// What the boot sequence and its download view work with: the application (version, idle mode,
// browser, exit), the alerts, the frame scheduler, the native bridge, the configuration and the
// resource directory. Start-up installs them once; tests install their fakes.

#include <functional>
#include <memory>
#include <string>

namespace vesk::engine {
class Application;
class Juggler;
} // namespace vesk::engine

namespace vesk::errors {
class IErrorAlerts;
}

namespace vesk::external {
class NativeUtil;
}

namespace vesk::net {
class ClientConfig;
}

namespace vesk::common {
class IAssets;
}

namespace vesk::sspjplayer {
class SspjLoaderManager;
}

namespace vesk::boot {

struct BootServices {
    engine::Application* application = nullptr;
    errors::IErrorAlerts* alerts = nullptr;
    engine::Juggler* juggler = nullptr;
    external::NativeUtil* nativeUtil = nullptr;
    net::ClientConfig* config = nullptr;
    // The native path of the resource directory.
    std::string resDir;
    // Asks the runtime to give back what nobody holds any more; empty does nothing.
    std::function<void()> collectGarbage;
    // The home screen's assets and its loader of projects (empty: none).
    std::function<void(common::IAssets&)> enqueueHomeAssets;
    std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()> enqueueHomeSspjs;

    // The "Error" alert whose one button "終了する" ends the application with EXIT_FAILURE.
    void showExitAlert(const std::string& message) const;

    static void install(BootServices services);
    // Throws Error "Boot services are not installed" before install.
    [[nodiscard]] static const BootServices& get();
    static void clear();
};

} // namespace vesk::boot
