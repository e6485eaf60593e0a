/*
 * Assembles the running client and takes it apart again. The constructor makes the window,
 * renderer and stage, points the process-wide services at them, and then creates the startup and
 * the per-frame handlers. In each frame one handler feeds window events to the stage, and the
 * other advances time and draws once the startup allows it. Those services hold pointers into this
 * object, so the destructor has to clear them while their targets still exist.
 */
#include "vesk/Client.hpp"

#include "vesk/ShellParts.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/boot/BootServices.hpp"
#include "vesk/common/display/CustomImageLoader.hpp"
#include "vesk/common/display/NetworkView.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/errors/UiErrorAlerts.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/loading/LoadingLayer.hpp"
#include "vesk/metrics/HttpHitSender.hpp"
#include "vesk/metrics/SharedObjectClientIdStore.hpp"
#include "vesk/metrics/Tracker.hpp"
#include "vesk/platform/PlatformUtil.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/GameUtil.hpp"
#include "vesk/utils/QuadFadeCover.hpp"

#include "engine/app/SdlSystem.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/text/FontRegistry.hpp"
#include "engine/overlay/OverlayObject.hpp"
#include "engine/overlay/OverlayView.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/SdlTextInput.hpp"

namespace vesk {
namespace {

// Runs make and adds the time it took to total, so several calls can share one sum: a window made
// in 30 ms and a renderer in 5 ms leave 35 ms. If make throws, nothing is added.
template <typename Make>
auto timed(std::chrono::steady_clock::duration& total, const Make& make)
{
    const auto started = std::chrono::steady_clock::now();
    auto made = make();
    total += std::chrono::steady_clock::now() - started;
    return made;
}

// Makes the window, then starts loading the fonts, which are first drawn with in the first frame.
// They load while the renderer and the rest of the client are made: loading them any earlier slows
// the GL driver's own loading down by more than it gains.
engine::SdlWindow makeWindow(const engine::SdlWindow::Options& options,
                             std::chrono::steady_clock::duration& time)
{
    engine::SdlWindow window = timed(time, [&options] { return engine::SdlWindow(options); });
    engine::FontRegistry::prepareShared();
    return window;
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here.
// rendererTime_ has to come before window_, whose making adds to it; window_ before renderer_; and
// stage_, popUps_ and ownAlerts_ before the members built from them. A drain, bridge or alerts
// object passed in the options is borrowed and must outlive the client.
Client::Client(Options options)
    : window_(makeWindow(options.window, rendererTime_)), application_(std::move(options.application)),
      drain_(options.drain != nullptr ? options.drain : &external::StatusDrain::process()),
      bridge_(options.bridge != nullptr ? options.bridge : &external::NativeUtil::getInstance()),
      renderer_(timed(rendererTime_, [] { return std::make_unique<engine::Renderer>(); })),
      stage_(std::make_shared<engine::Stage>()), overlay_(std::make_shared<engine::OverlayObject>()),
      overlayView_(std::make_shared<engine::OverlayView>(overlay_)),
      popUps_(std::make_shared<engine::PopUpManager>(stage_, engine::Stage::DESIGN_WIDTH,
                                                     engine::Stage::DESIGN_HEIGHT)),
      ownAlerts_(options.alerts != nullptr ? nullptr : std::make_unique<errors::UiErrorAlerts>(*popUps_)),
      alerts_(options.alerts != nullptr ? options.alerts : ownAlerts_.get())
{
    application_.createDirectories();
    // AssetUtil has to know the directories before initNativeResDir runs and before
    // installServices asks it for resDir.
    utils::AssetUtil::setDirectories(utils::AssetUtil::directoriesOf(application_));
    utils::AssetUtil::initNativeResDir();
    if (options.uncaughtErrors) {
        loop_.setUncaughtErrorHandler(std::move(options.uncaughtErrors));
    } else {
        loop_.setUncaughtErrorHandler(application_.uncaughtErrorSink());
    }
    // Without a handler from the options, leaving the application ends the frame loop.
    application_.setExitHandler(options.onExit ? std::move(options.onExit) : [this] { loop_.quit(); });
    draining_ = drain_->attach(loop_);
    platform_ = platform::PlatformUtil::make(platform::PlatformUtil::hostManufacturer(),
                                             application_.applicationStorageDirectory(), *drain_);
    stage_->addChild(overlayView_);
    engine::SdlTextInput::install(*stage_);
    engine::PopUpManager::install(popUps_);
    // Comes after platform_ is made, because its raw pointer is handed to Vesk here. This call and
    // startupServices both move values out of options, so a field taken by one must not be read
    // again later.
    installServices(options);
    startup_ = std::make_unique<Startup>(Startup::Host{.application = &application_,
                                                       .loop = &loop_,
                                                       .stage = stage_,
                                                       .bridge = bridge_,
                                                       .alerts = alerts_,
                                                       .renderer = renderer_.get(),
                                                       .screenWidth = static_cast<float>(window_.width()),
                                                       .screenHeight = static_cast<float>(window_.height()),
                                                       .driverDescription = window_.rendererDescription(),
                                                       .mobileEmulation = options.mobileEmulation},
                                         startupServices(options));
    addFrameHandlers();
}

Client::~Client()
{
    // An application that is already leaving is not told to exit a second time.
    if (!application_.exiting()) {
        application_.exit();
    }
    // The stage goes first, while the services its objects may still call are installed.
    stage_->dispose();
    engine::SdlTextInput::uninstall();
    loading::LoadingLayer::shutdown();
    // The loading layer's services point into this client.
    loading::LoadingLayer::installServices({});
    // Empty services replace the ones that refer to the juggler, renderer and stage of this
    // client, so that nothing reaches them through a static after it is gone.
    common::CustomImageLoader::installServices({});
    utils::GameUtil::setFadeServices({});
    boot::BootServices::clear();
    auto& sound = common::SoundManager::instance();
    // The sounds are removed while the backend and the juggler are still set.
    sound.removeAllAssets();
    sound.setBackend(nullptr);
    sound.setJuggler(nullptr);
    engine::PopUpManager::install(nullptr);
    metrics::Tracker::reset();
    Vesk::reset();
    // The startup was given a raw pointer to the renderer, so it is destroyed before it. The
    // renderer is released here in the body, while window_ still exists.
    startup_.reset();
    renderer_.reset();
}

void Client::invoke(std::vector<std::string> arguments)
{
    application_.invoke({std::filesystem::current_path(), std::move(arguments)});
}

void Client::installServices(Options& options)
{
    Vesk::install({.bridge = bridge_,
                   .platform = platform_.get(),
                   .loop = &loop_,
                   .packageDirectory = application_.applicationDirectory() / "pkg",
                   .applicationDirectory = application_.applicationDirectory(),
                   .log = options.log});
    // Built after Vesk is installed, as is the BootServices block below, which takes its config
    // from Vesk.
    const ShellContext shell = shellContext();
    auto collect =
        options.collectGarbage ? std::move(options.collectGarbage) : [this] { garbage_.collect(); };
    boot::BootServices::install({.application = &application_,
                                 .alerts = alerts_,
                                 .juggler = &juggler_,
                                 .nativeUtil = bridge_,
                                 .config = &Vesk::clientConfig(),
                                 .resDir = utils::AssetUtil::resDir(),
                                 .collectGarbage = std::move(collect),
                                 .enqueueHomeAssets = enqueueHomeAssets,
                                 .enqueueHomeSspjs = homeProjectLoader(shell)});
    auto& sound = common::SoundManager::instance();
    sound.setJuggler(&juggler_);
    // With no sound in the options the manager's backend is left as it is, not set to null.
    if (options.sound) {
        sound.setBackend(options.sound);
    }
}

Startup::Services Client::startupServices(Options& options)
{
    const ShellContext shell = shellContext();
    Startup::Services services;
    // Made once and shared: the image loader, the loading layer and the startup all get these same
    // services.
    services.assetServices = common::AssetServices::standard(juggler_, *renderer_);
    // Pictures loaded by path (the tutorials' pages, the banners) go through the same loader.
    common::CustomImageLoader::installServices(services.assetServices);
    loading::LoadingLayer::installServices(
        loading::LoadingLayer::Services::standard(juggler_, *renderer_, services.assetServices, stage_));
    // The page fades of the screens cover this stage.
    utils::GameUtil::setFadeServices(utils::QuadFadeCover::servicesFor(stage_, juggler_));
    services.frameParts = makeShellParts(shell);
    services.loadLoadingBundle = [](std::function<void(const Startup::Bundle&)> done) {
        loading::LoadingLayer::load(std::move(done));
    };
    services.enqueueNetworkViewAssets = [](utils::IAssetManager& store) {
        common::NetworkView::enqueuePkgAssets(store);
    };
    services.juggler = &juggler_;
    services.nativeOverlay = overlay_;
    // A display that reports no density is passed on as 0.
    services.screenDpi = window_.displayDpi().value_or(0);
    services.trackingId = std::move(options.trackingId);
    services.tracker.sender =
        options.hitSender ? std::move(options.hitSender) : std::make_shared<metrics::HttpHitSender>();
    services.tracker.clientIdStore = options.clientIdStore
                                         ? std::move(options.clientIdStore)
                                         : std::make_shared<metrics::SharedObjectClientIdStore>(
                                               application_.applicationStorageDirectory());
    return services;
}

std::chrono::steady_clock::duration Client::rendererTime() const
{
    // Adds two sums that do not overlap: the time for making the window and renderer and for
    // drawing, and the texture time the renderer counts itself.
    return rendererTime_ + renderer_->textureTime();
}

ShellContext Client::shellContext()
{
    // Holds raw pointers and a function that captures this client, so a context must not be used
    // after the client is gone. Its exit goes through the application, and so through the exit
    // handler set in the constructor.
    return {&juggler_, renderer_.get(), stage_, [this] { application_.exit(); }};
}

void Client::addFrameHandlers()
{
    // Does not ask whether the startup is rendering, so window events are handled even while
    // nothing is drawn.
    input_ = loop_.addFrameHook([this] {
        window_.processEvents(*stage_, [this](const SDL_Event& e) {
            // Lifecycle changes reach the application first; the text input then sees the same
            // event, and its answer goes back to processEvents.
            engine::applySdlLifecycleEvent(application_, e);
            return engine::SdlTextInput::handleEvent(e);
        });
        // The overlay layer stays above the display list.
        if (!overlay_->children().empty() && stage_->childIndex(*overlayView_) != stage_->numChildren() - 1) {
            // With four children the overlay belongs at index 3. The test above leaves the list
            // untouched when the overlay is empty or already last, so it is not reordered in each
            // frame.
            stage_->setChildIndex(*overlayView_, stage_->numChildren() - 1);
        }
    });
    draw_ = loop_.addFrameListener([this](double seconds) {
        // Animations stand still while rendering is off: the seconds of a skipped call are
        // dropped, not saved up for the next one.
        if (!startup_->isRendering()) {
            return;
        }
        // Time moves on before drawing, so the frame shows the new state. Delayed calls on the
        // juggler, such as a finished battle's release of its view, are run from here.
        juggler_.advanceTime(seconds);
        stage_->advanceTime(seconds);
        const auto started = std::chrono::steady_clock::now();
        // Taken before drawing so that only this frame's texture time is subtracted. If drawing
        // and swapping take 10 ms and 3 ms of that is texture work, 7 ms is added here and the
        // other 3 ms arrive through textureTime.
        const auto textureTime = renderer_->textureTime();
        renderer_->renderStage(*stage_, window_.drawableWidth(), window_.drawableHeight());
        window_.swap();
        // The textures' GL calls made while drawing count once, in the renderer's texture time.
        rendererTime_ +=
            std::chrono::steady_clock::now() - started - (renderer_->textureTime() - textureTime);
    });
}

} // namespace vesk
