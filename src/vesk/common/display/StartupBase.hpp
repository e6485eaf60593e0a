#pragma once
// The reusable part of the entry object: it starts the native utility, fits the 640 x 1136 stage
// into the screen, installs analytics and the global error hooks, prepares the packaged-file and
// resource directories, creates the root object on the first frame, and ties the lifecycle
// (background, foreground, exit) and the Android back key to the game. The concrete entry class
// says what the root object is and how it starts.

#include "vesk/common/display/IModule.hpp"

#include "engine/app/Subscription.hpp"
#include "engine/display/EventDispatcher.hpp"
#include "engine/display/Rectangle.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {
class Application;
class DisplayObject;
class FrameLoop;
class PopUpManager;
class Renderer;
class Stage;
} // namespace vesk::engine
namespace vesk::external {
class NativeUtil;
} // namespace vesk::external
namespace vesk::errors {
class IErrorAlerts;
} // namespace vesk::errors

namespace vesk::common {

class StartupBase {
public:
    static constexpr float DESKTOP_DPI = 192;
    static constexpr double SOFTWARE_FRAME_RATE = 30;
    static constexpr const char* QUIT_MESSAGE = "アプリケーションを終了しますか？";
    static constexpr const char* QUIT_TITLE = "Notice";
    static constexpr const char* QUIT_OK = "  OK  ";
    static constexpr const char* QUIT_CANCEL = "Cancel";

    // What the entry object runs on; all must outlive it.
    struct Host {
        engine::Application* application = nullptr;
        engine::FrameLoop* loop = nullptr;
        std::shared_ptr<engine::Stage> stage;
        external::NativeUtil* bridge = nullptr;
        errors::IErrorAlerts* alerts = nullptr;
        // For the theme's textures; may be null (layout only).
        engine::Renderer* renderer = nullptr;
        // The full screen in pixels.
        float screenWidth = 640;
        float screenHeight = 1136;
        // The GL driver's description, examined once the context exists.
        std::string driverDescription;
        // Takes the mobile branch on a desktop host: letterboxed viewport and lifecycle.
        bool mobileEmulation = false;
    };

    StartupBase(Host host, bool showStats = true, std::optional<engine::Rectangle> stageSize = std::nullopt);
    StartupBase(const StartupBase&) = delete;
    StartupBase& operator=(const StartupBase&) = delete;
    virtual ~StartupBase();

    [[nodiscard]] const engine::Rectangle& viewport() const { return viewport_; }
    [[nodiscard]] const engine::Rectangle& stageSize() const { return stageSize_; }
    // The kit's screen density; 0 when left to the device.
    [[nodiscard]] float screenDpi() const { return screenDpi_; }
    [[nodiscard]] bool mobileHost() const { return mobileHost_; }
    // False while the application is in the background.
    [[nodiscard]] bool isRendering() const { return rendering_; }
    [[nodiscard]] bool hasCommandLineParsed() const { return hasCommandLineParsed_; }
    [[nodiscard]] bool showStats() const { return showStats_; }
    // The root object; null before the first frame.
    [[nodiscard]] const std::shared_ptr<engine::DisplayObject>& root() const { return root_; }
    [[nodiscard]] IModule* main() const { return main_; }
    [[nodiscard]] bool started() const { return started_; }

protected:
    // The root object, made on the first frame.
    [[nodiscard]] virtual std::shared_ptr<engine::DisplayObject> createModule() = 0;
    virtual void parseCommandLine(const std::filesystem::path& currentDirectory,
                                  const std::vector<std::string>& args) = 0;
    virtual void startMobile() = 0;
    virtual void startDesktop() = 0;
    // The hub, the theme and the black stage.
    virtual void initializeLibraries();

    [[nodiscard]] const Host& host() const { return host_; }
    [[nodiscard]] engine::Stage& stage() const { return *host_.stage; }

private:
    void onRootCreated();
    void tryStart();
    void onInvoke(engine::Event& event);
    void onBackKey();
    void installLifecycle();

    Host host_;
    bool showStats_;
    engine::Rectangle stageSize_;
    engine::Rectangle viewport_;
    float screenDpi_ = 0;
    bool mobileHost_;
    bool rendering_ = true;
    bool hasCommandLineParsed_ = false;
    bool started_ = false;
    std::shared_ptr<engine::DisplayObject> root_;
    IModule* main_ = nullptr;
    std::shared_ptr<engine::PopUpManager> popUps_;
    engine::Subscription analyticsHook_;
    engine::Subscription alertHook_;
    engine::Subscription rootHook_;
    engine::ListenerGroup listeners_;
};

} // namespace vesk::common
