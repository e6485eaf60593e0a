/*
 * Wires the application's start-up in the constructor and defers the rest to events. The first
 * frame creates the root object and, if it is an IModule, initializes the libraries and tries to
 * start it. A mobile host starts right then, while a desktop host also waits for the INVOKE event
 * with its command line; tryStart is the gate both paths pass through. The lifecycle, exit and
 * back-key listeners belong to this object, which also removes the pop-up manager it installed.
 */
#include "vesk/common/display/StartupBase.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/common/display/VeskTheme.hpp"
#include "vesk/common/utils/NativeFileUtil.hpp"
#include "vesk/errors/ErrorReporter.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/metrics/Tracker.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/DeviceUtil.hpp"

#include "engine/app/Application.hpp"
#include "engine/app/ArgumentError.hpp"
#include "engine/app/FrameLoop.hpp"
#include "engine/display/KeyboardEvent.hpp"
#include "engine/display/Stage.hpp"
#include "engine/ui/Alert.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <algorithm>
#include <cctype>

namespace vesk::common {
namespace {

bool mentionsSoftware(std::string text)
{
    // The unsigned char parameter matters because std::tolower is undefined for negative values
    // other than EOF, which a plain char may hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.find("software") != std::string::npos;
}

} // namespace

// The host parameter is moved from at once, so everything after that reads host_. The mobileHost_
// initializer relies on host_ being declared earlier in the class.
StartupBase::StartupBase(Host host, bool showStats, std::optional<engine::Rectangle> stageSize)
    : host_(std::move(host)), showStats_(showStats),
      stageSize_(stageSize.value_or(
          engine::Rectangle{0, 0, engine::Stage::DESIGN_WIDTH, engine::Stage::DESIGN_HEIGHT})),
      mobileHost_(host_.mobileEmulation || !utils::DeviceUtil::isDesktop())
{
    if (host_.application == nullptr || host_.loop == nullptr || !host_.stage || host_.bridge == nullptr ||
        host_.alerts == nullptr) {
        throw engine::ArgumentError(
            "StartupBase needs the application, loop, stage, native bridge and alerts");
    }
    engine::Application& application = *host_.application;

    external::NativeUtil& native = NativeFileUtil::initNativeUtil(*host_.bridge);
    native.setDocumentPath(application.documentsDirectory().string());

    viewport_ = engine::Stage::fitViewport(stageSize_.width, stageSize_.height, host_.screenWidth,
                                           host_.screenHeight);
    // A desktop host drops the fitted viewport and uses the stage rectangle unscaled with a fixed
    // density. It subscribes to INVOKE because its start depends on the command line.
    if (!mobileHost_) {
        viewport_ = stageSize_;
        screenDpi_ = DESKTOP_DPI;
        listeners_.add(application.addEventListener(engine::Application::INVOKE,
                                                    [this](engine::Event& event) { onInvoke(event); }));
    }

    if (metrics::Tracker::trackerEnabled()) {
        // Both sizes are given to the tracker before the session starts.
        metrics::Tracker::setScreenSize(static_cast<int>(host_.screenWidth),
                                        static_cast<int>(host_.screenHeight));
        metrics::Tracker::setViewPortSize(static_cast<int>(viewport_.width),
                                          static_cast<int>(viewport_.height));
        metrics::Tracker::startSession();
        analyticsHook_ = metrics::Tracker::initGlobalErrorReport(application);
    }
    alertHook_ = errors::ErrorReporter::initGlobalErrorReport(application, *host_.alerts);
    listeners_.add(application.addEventListener(engine::Application::EXITING, [](engine::Event&) {
        if (metrics::Tracker::trackerEnabled()) {
            metrics::Tracker::endSession();
        }
    }));

    utils::AssetUtil::initNativePkgDir();
    utils::AssetUtil::initNativeResDir();

    engine::Stage& s = *host_.stage;
    s.setColor(0x000000);
    if (mobileHost_) {
        s.setWindowSize(host_.screenWidth, host_.screenHeight);
    }
    // An already installed manager is left in place. popUps_ then stays null, which tells the
    // destructor that there is nothing of its own to uninstall.
    if (engine::PopUpManager::current() == nullptr) {
        popUps_ = std::make_shared<engine::PopUpManager>(host_.stage, stageSize_.width, stageSize_.height);
        engine::PopUpManager::install(popUps_);
    }
    // The hook stays registered and runs on later frames too; the check on root_ limits creation
    // to one time.
    rootHook_ = host_.loop->addFrameHook([this] {
        if (!root_) {
            onRootCreated();
        }
    });

    if (mobileHost_) {
        installLifecycle();
    }
    // The match ignores case: a description such as "Software Rasterizer" contains "software" once
    // lowered and sets the loop to 30 frames per second.
    if (mentionsSoftware(host_.driverDescription)) {
        host_.loop->setFrameRate(SOFTWARE_FRAME_RATE);
    }
    if (utils::DeviceUtil::osType() == utils::DeviceUtil::ANDROID) {
        listeners_.add(s.addEventListener(engine::KeyboardEvent::KEY_DOWN, [this](engine::Event& event) {
            const auto* key = dynamic_cast<const engine::KeyboardEvent*>(&event);
            if (key != nullptr && key->keyCode() == engine::KeyboardEvent::BACK) {
                onBackKey();
            }
        }));
    }
}

StartupBase::~StartupBase()
{
    // Uninstalls only the manager this object created, and only while it is still the current one,
    // so a later replacement survives.
    if (popUps_ && engine::PopUpManager::current() == popUps_.get()) {
        engine::PopUpManager::install(nullptr);
    }
}

// Pauses the module in the background and resumes it in the foreground. The events can come before
// the first frame, when main_ is still null; rendering_ is updated even then.
void StartupBase::installLifecycle()
{
    engine::Application& application = *host_.application;
    listeners_.add(application.addEventListener(engine::Application::DEACTIVATE, [this](engine::Event&) {
        rendering_ = false;
        if (main_ != nullptr) {
            main_->pause();
        }
    }));
    listeners_.add(application.addEventListener(engine::Application::ACTIVATE, [this](engine::Event&) {
        rendering_ = true;
        if (main_ != nullptr) {
            main_->resume();
        }
    }));
}

void StartupBase::onRootCreated()
{
    root_ = createModule();
    // A non-owning view of the object root_ keeps alive. It is null when the root is not an
    // IModule; such a root is still shown, but neither the libraries nor the start follow.
    main_ = dynamic_cast<IModule*>(root_.get());
    // Index 0 puts the root beneath whatever the stage already holds.
    host_.stage->addChildAt(root_, 0);
    if (main_ == nullptr) {
        return;
    }
    // Runs before tryStart so that the theme is installed when the module starts.
    initializeLibraries();
    tryStart();
}

void StartupBase::initializeLibraries()
{
    Vesk::initialize();
    (void)VeskTheme::install(host_.renderer);
    host_.stage->setColor(0x000000);
}

void StartupBase::tryStart()
{
    // Called from both the first frame and INVOKE, in either order. If INVOKE comes first on a
    // desktop, main_ is null and this returns; the first frame then finds the command line parsed
    // and starts. If the frame comes first, the later INVOKE starts it.
    if (main_ == nullptr || started_) {
        return;
    }
    if (mobileHost_) {
        // Set before the call, so a nested tryStart cannot start the module twice.
        started_ = true;
        startMobile();
    } else if (hasCommandLineParsed_) {
        started_ = true;
        startDesktop();
    }
}

void StartupBase::onInvoke(engine::Event& event)
{
    // A repeated INVOKE parses its arguments again, but started_ keeps it from starting the module
    // again. An event without arguments is parsed as an empty path and list, so the desktop start
    // still goes ahead.
    hasCommandLineParsed_ = true;
    if (const auto* arguments = event.dataAs<engine::InvokeArguments>()) {
        parseCommandLine(arguments->currentDirectory, arguments->arguments);
    } else {
        parseCommandLine({}, {});
    }
    tryStart();
}

void StartupBase::onBackKey()
{
    engine::PopUpManager* manager = engine::PopUpManager::current();
    if (manager == nullptr) {
        return;
    }
    const auto alert = engine::Alert::show(*manager, QUIT_TITLE, QUIT_MESSAGE, {QUIT_OK, QUIT_CANCEL});
    // The listener captures its own handle, which keeps the subscription alive after this method
    // returns. It also copies the application pointer instead of capturing this, so it does not
    // depend on this object.
    auto handle = std::make_shared<engine::ListenerHandle>();
    engine::Application* application = host_.application;
    *handle = alert->addEventListener(engine::Alert::CLOSE, [handle, application](engine::Event& event) {
        const auto* label = event.dataAs<std::string>();
        // The label is compared exactly, including the padding spaces in QUIT_OK. Cancel, or a
        // close without a label, leaves the application running.
        if (label != nullptr && *label == QUIT_OK) {
            application->exit();
        }
    });
}

} // namespace vesk::common
