// The vesk client.

#include "vesk/ShellParts.hpp"
#include "vesk/Startup.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/boot/BootServices.hpp"
#include "vesk/common/display/NetworkView.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/errors/UiErrorAlerts.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/metrics/HttpHitSender.hpp"
#include "vesk/metrics/SharedObjectClientIdStore.hpp"
#include "vesk/platform/PlatformUtil.hpp"
#include "vesk/loading/LoadingLayer.hpp"
#include "vesk/sspjplayer/util/SpriteShot.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/app/Application.hpp"
#include "engine/app/Error.hpp"
#include "engine/app/FrameLoop.hpp"
#include "engine/app/GarbageCollector.hpp"
#include "engine/app/LaunchOptions.hpp"
#include "engine/app/SdlSystem.hpp"
#include "engine/app/SdlWindow.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/text/FontRegistry.hpp"
#include "engine/overlay/OverlayObject.hpp"
#include "engine/overlay/OverlayView.hpp"
#include "engine/sound/MixerBackend.hpp"
#include "engine/ui/PopUpManager.hpp"

#include "vesk/BuildSettings.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace vesk::engine;

// "WxH" of VESK_MOBILE_EMULATION: the full screen of the emulated phone.
std::optional<std::pair<int, int>> mobileEmulation()
{
    const char* text = std::getenv("VESK_MOBILE_EMULATION");
    int width = 0;
    int height = 0;
    if (text == nullptr || std::sscanf(text, "%dx%d", &width, &height) != 2 || width < 1 || height < 1) {
        return std::nullopt;
    }
    return std::pair{width, height};
}

// Opens the window, runs the start-up and the frame loop until quit (or for the asked frames) and
// saves the screenshot when asked.
int run(const LaunchOptions& options)
{
    // The fonts load while the window and its GL context are made.
    FontRegistry::prepareShared();
    const auto emulation = mobileEmulation();
    SdlWindow window({.width = emulation ? emulation->first : 640,
                      .height = emulation ? emulation->second : 1136,
                      .headless = options.headless});
    Application application({.version = vesk::Vesk::appVersion(),
                             .dataDirectory = options.dataDirectory,
                             .applicationDirectory = options.applicationDirectory,
                             .clipboard = makeSdlClipboard(),
                             .urlOpener = makeSdlUrlOpener(),
                             .screenSaver = makeSdlScreenSaver()});
    application.createDirectories();
    vesk::utils::AssetUtil::setDirectories(vesk::utils::AssetUtil::directoriesOf(application));
    vesk::utils::AssetUtil::initNativeResDir();
    FrameLoop loop;
    loop.setUncaughtErrorHandler(application.uncaughtErrorSink());
    application.setExitHandler([&loop] { loop.quit(); });

    auto& drain = vesk::external::StatusDrain::process();
    const auto draining = drain.attach(loop);
    auto platform = vesk::platform::PlatformUtil::make(vesk::platform::PlatformUtil::hostManufacturer(),
                                                       application.applicationStorageDirectory(), drain);
    auto& bridge = vesk::external::NativeUtil::getInstance();

    auto renderer = std::make_unique<Renderer>();
    auto stage = std::make_shared<Stage>();
    // The overlay layer (the logo) draws over everything else on the stage.
    auto overlay = std::make_shared<OverlayObject>();
    auto overlayView = std::make_shared<OverlayView>(overlay);
    stage->addChild(overlayView);
    GarbageCollector garbage;
    auto popUps = std::make_shared<PopUpManager>(stage, Stage::DESIGN_WIDTH, Stage::DESIGN_HEIGHT);
    PopUpManager::install(popUps);
    vesk::errors::UiErrorAlerts alerts(*popUps);
    Juggler juggler;

    vesk::Vesk::install({.bridge = &bridge,
                         .platform = platform.get(),
                         .loop = &loop,
                         .packageDirectory = application.applicationDirectory() / "pkg",
                         .applicationDirectory = application.applicationDirectory()});
    const vesk::ShellContext shell{&juggler, renderer.get(), stage, [&application] { application.exit(); }};
    vesk::boot::BootServices::install({.application = &application,
                                       .alerts = &alerts,
                                       .juggler = &juggler,
                                       .nativeUtil = &bridge,
                                       .config = &vesk::Vesk::clientConfig(),
                                       .resDir = vesk::utils::AssetUtil::resDir(),
                                       .collectGarbage = [&garbage] { garbage.collect(); },
                                       .enqueueHomeAssets = vesk::enqueueHomeAssets,
                                       .enqueueHomeSspjs = vesk::homeProjectLoader(shell)});

    auto& sound = vesk::common::SoundManager::instance();
    sound.setJuggler(&juggler);
    try {
        sound.setBackend(std::make_shared<MixerBackend>());
    } catch (const Error& e) {
        std::fprintf(stderr, "vesk: no sound: %s\n", e.what());
    }

    vesk::Startup::Services services;
    services.assetServices = vesk::common::AssetServices::standard(juggler, *renderer);
    vesk::loading::LoadingLayer::installServices(
        vesk::loading::LoadingLayer::Services::standard(juggler, *renderer, services.assetServices, stage));
    services.frameParts = vesk::makeShellParts(shell);
    services.loadLoadingBundle = [](std::function<void(const vesk::Startup::Bundle&)> done) {
        vesk::loading::LoadingLayer::load(std::move(done));
    };
    services.enqueueNetworkViewAssets = [](vesk::utils::IAssetManager& store) {
        vesk::common::NetworkView::enqueuePkgAssets(store);
    };
    services.juggler = &juggler;
    services.nativeOverlay = overlay;
    services.screenDpi = window.displayDpi().value_or(0);
    services.trackingId = std::string(vesk::build::ANALYTICS_TRACKING_ID);
    services.tracker.sender = std::make_shared<vesk::metrics::HttpHitSender>();
    services.tracker.clientIdStore =
        std::make_shared<vesk::metrics::SharedObjectClientIdStore>(application.applicationStorageDirectory());
    vesk::Startup startup({.application = &application,
                           .loop = &loop,
                           .stage = stage,
                           .bridge = &bridge,
                           .alerts = &alerts,
                           .renderer = renderer.get(),
                           .screenWidth = static_cast<float>(window.width()),
                           .screenHeight = static_cast<float>(window.height()),
                           .driverDescription = window.rendererDescription(),
                           .mobileEmulation = emulation.has_value()},
                          std::move(services));

    const auto input = loop.addFrameHook([&] {
        window.processEvents(*stage,
                             [&application](const SDL_Event& e) { applySdlLifecycleEvent(application, e); });
        // The overlay layer stays above the display list.
        if (!overlay->children().empty() && stage->childIndex(*overlayView) != stage->numChildren() - 1) {
            stage->setChildIndex(*overlayView, stage->numChildren() - 1);
        }
    });
    const auto draw = loop.addFrameListener([&](double seconds) {
        if (!startup.isRendering()) {
            return;
        }
        juggler.advanceTime(seconds);
        stage->advanceTime(seconds);
        renderer->renderStage(*stage, window.drawableWidth(), window.drawableHeight());
        window.swap();
    });
    application.invoke({std::filesystem::current_path(), options.arguments});

    if (options.frames) {
        // In real time, so that the network and the loaders move on between the frames.
        RealTimePacer pacer;
        pacer.start();
        for (std::uint64_t frame = 0; frame < *options.frames && !loop.quitRequested(); ++frame) {
            loop.step();
            pacer.waitForNextFrame(loop.frameSeconds());
        }
    } else {
        RealTimePacer pacer;
        loop.run(pacer);
    }
    if (!options.screenshot.empty()) {
        PngFile::write(options.screenshot, renderer->snapshotStage(*stage));
    }
    if (!application.exiting()) {
        application.exit();
    }
    stage->dispose();
    vesk::loading::LoadingLayer::shutdown();
    vesk::boot::BootServices::clear();
    sound.setBackend(nullptr);
    PopUpManager::install(nullptr);
    vesk::Vesk::reset();
    renderer.reset();
    return application.exitCode();
}

} // namespace

int main(int argc, char** argv)
{
    if (const auto code = vesk::sspjplayer::SpriteShot::run(argc, argv)) {
        return *code;
    }
    LaunchOptions options;
    try {
        options = LaunchOptions::parse(argc, argv);
    } catch (const Error& e) {
        std::fprintf(stderr, "vesk: %s\n%s", e.what(), LaunchOptions::usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(LaunchOptions::usage().c_str(), stdout);
        return 0;
    }
    try {
        return run(options);
    } catch (const Error& e) {
        std::fprintf(stderr, "vesk: %s\n", e.what());
        return 1;
    }
}
