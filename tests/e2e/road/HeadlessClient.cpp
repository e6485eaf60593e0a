#include "e2e/road/HeadlessClient.hpp"

#include "support/PollUntil.hpp"
#include "support/RecordingHitSender.hpp"

#include "vesk/OuterFrame.hpp"
#include "vesk/ShellParts.hpp"
#include "vesk/Startup.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/boot/BootServices.hpp"
#include "vesk/common/display/NetworkView.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/loading/LoadingLayer.hpp"
#include "vesk/platform/PlatformUtil.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/app/Application.hpp"
#include "engine/app/FrameLoop.hpp"
#include "engine/app/GarbageCollector.hpp"
#include "engine/app/SdlWindow.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/overlay/OverlayObject.hpp"
#include "engine/overlay/OverlayView.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/TextInput.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"

#include <thread>

namespace vesk::e2e {

namespace {

external::LogSink quiet()
{
    return [](const std::string&) {};
}

native::HttpSettings httpSettings()
{
    return {.connectTimeoutSeconds = 5, .lowSpeedTimeSeconds = 2};
}

native::resunpack::ResunpackOptions unpackOptions()
{
    native::resunpack::ResunpackOptions options;
    options.http = httpSettings();
    return options;
}

// The last shown object of that name in drawing order, below a shown container.
const engine::DisplayObject* findShown(const engine::DisplayObject& object, const std::string& name)
{
    if (!object.visible()) {
        return nullptr;
    }
    const engine::DisplayObject* found = object.name() == name ? &object : nullptr;
    if (const auto* container = dynamic_cast<const engine::DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->children()) {
            if (const auto* inner = findShown(*child, name)) {
                found = inner;
            }
        }
    }
    return found;
}

} // namespace

struct HeadlessClient::Parts {
    Parts(const std::filesystem::path& appDirectory, const std::filesystem::path& dataDirectory)
        : application({.version = Vesk::appVersion(),
                       .dataDirectory = dataDirectory,
                       .applicationDirectory = appDirectory})
    {
        application.createDirectories();
        utils::AssetUtil::setDirectories(utils::AssetUtil::directoriesOf(application));
        utils::AssetUtil::initNativeResDir();
        loop.setUncaughtErrorHandler([this](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                errors.emplace_back(e.what());
            }
        });
        application.setExitHandler([this] { exitRequested = true; });
        draining = drain.attach(loop);
        platform = platform::PlatformUtil::make(platform::PlatformUtil::hostManufacturer(),
                                                application.applicationStorageDirectory(), drain);
        stage->addChild(overlayView);
        engine::PopUpManager::install(popUps);
        Vesk::install({.bridge = &bridge,
                       .platform = platform.get(),
                       .loop = &loop,
                       .packageDirectory = application.applicationDirectory() / "pkg",
                       .applicationDirectory = application.applicationDirectory(),
                       .log = quiet()});
        const ShellContext shell{&juggler, renderer.get(), stage, [this] { application.exit(); }};
        boot::BootServices::install({.application = &application,
                                     .alerts = &alerts,
                                     .juggler = &juggler,
                                     .nativeUtil = &bridge,
                                     .config = &Vesk::clientConfig(),
                                     .resDir = utils::AssetUtil::resDir(),
                                     .collectGarbage = [this] { garbage.collect(); },
                                     .enqueueHomeAssets = enqueueHomeAssets,
                                     .enqueueHomeSspjs = homeProjectLoader(shell)});
        common::SoundManager::instance().setJuggler(&juggler);

        Startup::Services services;
        services.assetServices = common::AssetServices::standard(juggler, *renderer);
        loading::LoadingLayer::installServices(
            loading::LoadingLayer::Services::standard(juggler, *renderer, services.assetServices, stage));
        services.frameParts = makeShellParts(shell);
        services.loadLoadingBundle = [](std::function<void(const Startup::Bundle&)> done) {
            loading::LoadingLayer::load(std::move(done));
        };
        services.enqueueNetworkViewAssets = [](utils::IAssetManager& store) {
            common::NetworkView::enqueuePkgAssets(store);
        };
        services.juggler = &juggler;
        services.nativeOverlay = overlay;
        services.tracker.sender = std::make_shared<testing::RecordingHitSender>();
        services.tracker.clientIdStore = std::make_shared<testing::MemoryClientIdStore>();
        startup = std::make_unique<Startup>(Startup::Host{.application = &application,
                                                          .loop = &loop,
                                                          .stage = stage,
                                                          .bridge = &bridge,
                                                          .alerts = &alerts,
                                                          .renderer = renderer.get(),
                                                          .screenWidth = 640,
                                                          .screenHeight = 1136,
                                                          .driverDescription = window.rendererDescription()},
                                            std::move(services));

        input = loop.addFrameHook([this] {
            const auto given = std::move(inputs);
            inputs.clear();
            for (const auto& input : given) {
                input();
            }
            // The overlay layer stays above the display list.
            if (!overlay->children().empty() && stage->childIndex(*overlayView) != stage->numChildren() - 1) {
                stage->setChildIndex(*overlayView, stage->numChildren() - 1);
            }
        });
        // Drawn as the executable draws: controls lay themselves out when drawn.
        advance = loop.addFrameListener([this](double seconds) {
            if (!startup->isRendering()) {
                return;
            }
            juggler.advanceTime(seconds);
            stage->advanceTime(seconds);
            renderer->renderStage(*stage, window.drawableWidth(), window.drawableHeight());
            window.swap();
        });
        application.invoke({std::filesystem::current_path(), {}});
    }

    ~Parts()
    {
        if (!application.exiting()) {
            application.exit();
        }
        stage->dispose();
        loading::LoadingLayer::shutdown();
        boot::BootServices::clear();
        common::SoundManager::instance().setJuggler(nullptr);
        engine::PopUpManager::install(nullptr);
        Vesk::reset();
        startup.reset();
        renderer.reset();
    }

    [[nodiscard]] boot::BootScreen* boot() const
    {
        const auto frame = startup->outerFrame();
        return frame ? dynamic_cast<boot::BootScreen*>(frame->bootScreen().get()) : nullptr;
    }

    engine::SdlWindow window{{.width = 640, .height = 1136, .headless = true}};
    engine::Application application;
    engine::FrameLoop loop;
    external::StatusDrain drain{quiet()};
    native::NativeUtilExtension extension{drain.queue(), httpSettings(), {}, unpackOptions()};
    external::NativeUtil bridge{extension, drain, quiet()};
    std::unique_ptr<platform::PlatformUtil> platform;
    std::unique_ptr<engine::Renderer> renderer = std::make_unique<engine::Renderer>();
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    std::shared_ptr<engine::OverlayObject> overlay = std::make_shared<engine::OverlayObject>();
    std::shared_ptr<engine::OverlayView> overlayView = std::make_shared<engine::OverlayView>(overlay);
    engine::GarbageCollector garbage;
    std::shared_ptr<engine::PopUpManager> popUps = std::make_shared<engine::PopUpManager>(
        stage, engine::Stage::DESIGN_WIDTH, engine::Stage::DESIGN_HEIGHT);
    testing::RecordingAlerts alerts;
    engine::Juggler juggler;
    std::unique_ptr<Startup> startup;
    engine::Subscription draining;
    engine::Subscription input;
    engine::Subscription advance;
    // The player's taps and typing, given in the next frame's input hook.
    std::vector<std::function<void()>> inputs;
    std::set<boot::BootScreen::State> seen;
    std::vector<std::string> errors;
    bool exitRequested = false;
};

HeadlessClient::HeadlessClient(const std::filesystem::path& appDirectory,
                               const std::filesystem::path& dataDirectory)
    : parts_(std::make_unique<Parts>(appDirectory, dataDirectory))
{
}

HeadlessClient::~HeadlessClient() = default;

void HeadlessClient::step()
{
    parts_->loop.step();
    if (const auto state = bootState()) {
        parts_->seen.insert(*state);
    }
}

bool HeadlessClient::waitUntil(const std::function<bool()>& condition,
                               std::chrono::steady_clock::duration timeout)
{
    return testing::pollUntil(
        condition, [this] { step(); }, timeout);
}

void HeadlessClient::tap(float x, float y)
{
    parts_->inputs.emplace_back([stage = parts_->stage, point = engine::Point{x, y}] {
        stage->touchAt(1, engine::TouchPhase::Began, point);
        stage->touchAt(1, engine::TouchPhase::Ended, point);
    });
}

void HeadlessClient::tapOn(const engine::DisplayObject& object)
{
    const auto bounds = object.boundsIn(parts_->stage.get());
    tap(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
}

void HeadlessClient::type(const std::string& utf8)
{
    parts_->inputs.emplace_back([utf8] {
        if (auto* input = engine::TextInput::focused()) {
            input->insertText(utf8);
        }
    });
}

bool HeadlessClient::tapObject(const std::string& name)
{
    const auto* object = findShown(*parts_->stage, name);
    if (object == nullptr) {
        return false;
    }
    tapOn(*object);
    return true;
}

void HeadlessClient::render()
{
    parts_->renderer->renderStage(*parts_->stage, parts_->window.drawableWidth(),
                                  parts_->window.drawableHeight());
    parts_->window.swap();
}

void HeadlessClient::saveSnapshot(const std::filesystem::path& file)
{
    engine::PngFile::write(file.string(), parts_->renderer->snapshotStage(*parts_->stage));
}

std::shared_ptr<OuterFrame> HeadlessClient::frame() const
{
    return parts_->startup->outerFrame();
}

boot::BootScreen* HeadlessClient::boot() const
{
    return parts_->boot();
}

std::optional<boot::BootScreen::State> HeadlessClient::bootState() const
{
    const auto* screen = boot();
    return screen ? std::optional(screen->state()) : std::nullopt;
}

const std::set<boot::BootScreen::State>& HeadlessClient::bootStatesSeen() const
{
    return parts_->seen;
}

std::string HeadlessClient::settledScreenId() const
{
    const auto root = frame();
    if (!root || boot() != nullptr) {
        return {};
    }
    auto& navigator = root->screenNavigator();
    return navigator.isTransitionActive() ? std::string() : navigator.activeScreenId();
}

bool HeadlessClient::networkErrorShown() const
{
    const auto root = frame();
    const auto* overlay = root && root->networkView()
                              ? dynamic_cast<common::NetworkView*>(root->networkView()->view().get())
                              : nullptr;
    return overlay != nullptr && overlay->isErrorMode();
}

testing::RecordingAlerts& HeadlessClient::alerts() const
{
    return parts_->alerts;
}

engine::PopUpManager& HeadlessClient::popUps() const
{
    return *parts_->popUps;
}

const std::vector<std::string>& HeadlessClient::errors() const
{
    return parts_->errors;
}

bool HeadlessClient::exitRequested() const
{
    return parts_->exitRequested;
}

std::filesystem::path HeadlessClient::storageDirectory() const
{
    return parts_->application.applicationStorageDirectory();
}

std::filesystem::path HeadlessClient::resourceDirectory() const
{
    return utils::AssetUtil::resDir();
}

} // namespace vesk::e2e
