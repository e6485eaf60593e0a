#pragma once
// The whole client wired in one place: window, application, frame loop, native bridge, stage with
// its overlay and pop-up layers, the hub, the boot's services and the start-up. The executable
// runs it; the end-to-end tests drive the same object headless with their own recorders.

#include "vesk/ShellParts.hpp"
#include "vesk/Startup.hpp"
#include "vesk/external/LogSink.hpp"

#include "engine/app/Application.hpp"
#include "engine/app/FrameLoop.hpp"
#include "engine/app/GarbageCollector.hpp"
#include "engine/app/SdlWindow.hpp"
#include "engine/app/Subscription.hpp"
#include "engine/display/Juggler.hpp"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {
class AudioBackend;
class OverlayObject;
class OverlayView;
class PopUpManager;
class Renderer;
class Stage;
} // namespace vesk::engine

namespace vesk::errors {
class IErrorAlerts;
}

namespace vesk::external {
class NativeUtil;
class StatusDrain;
} // namespace vesk::external

namespace vesk::metrics {
class IClientIdStore;
class IHitSender;
} // namespace vesk::metrics

namespace vesk::platform {
class PlatformUtil;
}

namespace vesk {

class Client {
public:
    struct Options {
        engine::SdlWindow::Options window;
        // The window is the emulated phone's full screen, letterboxed, with its lifecycle.
        bool mobileEmulation = false;
        engine::Application::Options application;
        // The native side; null takes the process's own bridge and status drain.
        external::NativeUtil* bridge = nullptr;
        external::StatusDrain* drain = nullptr;
        // Null: the alerts of the pop-up layer.
        errors::IErrorAlerts* alerts = nullptr;
        // Null: no sound.
        std::shared_ptr<engine::AudioBackend> sound;
        // Empty: no analytics.
        std::string trackingId;
        // Null: hits go over HTTP, and the client id is kept in the app storage.
        std::shared_ptr<metrics::IHitSender> hitSender;
        std::shared_ptr<metrics::IClientIdStore> clientIdStore;
        external::LogSink log = external::stderrLogSink();
        // Empty: the application's own sink.
        std::function<void(const std::exception_ptr&)> uncaughtErrors;
        // Empty: the frame loop quits.
        std::function<void()> onExit;
        // Empty: the engine's collector.
        std::function<void()> collectGarbage;
    };

    explicit Client(Options options);
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client();

    // Hands the launch to the application, which starts the start-up.
    void invoke(std::vector<std::string> arguments = {});

    [[nodiscard]] engine::SdlWindow& window() { return window_; }
    [[nodiscard]] engine::Application& application() { return application_; }
    [[nodiscard]] engine::FrameLoop& loop() { return loop_; }
    [[nodiscard]] engine::Juggler& juggler() { return juggler_; }
    [[nodiscard]] engine::Renderer& renderer() const { return *renderer_; }
    [[nodiscard]] const std::shared_ptr<engine::Stage>& stage() const { return stage_; }
    [[nodiscard]] engine::PopUpManager& popUps() const { return *popUps_; }
    [[nodiscard]] Startup& startup() const { return *startup_; }
    // Wall time spent in the renderer so far: making the window's GL context and the renderer,
    // drawing the stage and swapping each frame, and the GL calls that make and fill textures.
    [[nodiscard]] std::chrono::steady_clock::duration rendererTime() const;

private:
    void installServices(Options& options);
    Startup::Services startupServices(Options& options);
    void addFrameHandlers();
    [[nodiscard]] ShellContext shellContext();

    // Besides the renderer's texture time.
    std::chrono::steady_clock::duration rendererTime_{};
    engine::SdlWindow window_;
    engine::Application application_;
    engine::FrameLoop loop_;
    external::StatusDrain* drain_;
    external::NativeUtil* bridge_;
    engine::Subscription draining_;
    std::unique_ptr<platform::PlatformUtil> platform_;
    // Outlives the stage: display objects on it (the marquee) remove their motions as they go.
    engine::Juggler juggler_;
    std::unique_ptr<engine::Renderer> renderer_;
    std::shared_ptr<engine::Stage> stage_;
    // The overlay layer (the logo) draws over everything else on the stage.
    std::shared_ptr<engine::OverlayObject> overlay_;
    std::shared_ptr<engine::OverlayView> overlayView_;
    engine::GarbageCollector garbage_;
    std::shared_ptr<engine::PopUpManager> popUps_;
    std::unique_ptr<errors::IErrorAlerts> ownAlerts_;
    errors::IErrorAlerts* alerts_;
    std::unique_ptr<Startup> startup_;
    engine::Subscription input_;
    engine::Subscription draw_;
};

} // namespace vesk
