#include "e2e/road/HeadlessClient.hpp"

#include "support/PollUntil.hpp"
#include "support/RecordingHitSender.hpp"

#include "vesk/Client.hpp"
#include "vesk/OuterFrame.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/common/display/NetworkView.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/display/PngFile.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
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
    Parts(const std::filesystem::path& appDirectory, const std::filesystem::path& dataDirectory,
          std::string trackingId)
        : client(options(appDirectory, dataDirectory, std::move(trackingId)))
    {
        // The player's taps and typing come before the frame's work.
        input = client.loop().addFrameHook([this] {
            const auto given = std::move(inputs);
            inputs.clear();
            for (const auto& input : given) {
                input();
            }
        });
        client.invoke();
    }

    Client::Options options(const std::filesystem::path& appDirectory,
                            const std::filesystem::path& dataDirectory, std::string trackingId)
    {
        Client::Options made;
        made.window = {.width = 640, .height = 1136, .headless = true};
        made.application = {.version = Vesk::appVersion(),
                            .dataDirectory = dataDirectory,
                            .applicationDirectory = appDirectory};
        made.bridge = &bridge;
        made.drain = &drain;
        made.alerts = &alerts;
        made.trackingId = std::move(trackingId);
        made.hitSender = hits;
        made.clientIdStore = std::make_shared<testing::MemoryClientIdStore>();
        made.log = quiet();
        made.uncaughtErrors = [this](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                errors.emplace_back(e.what());
            }
        };
        made.onExit = [this] { exitRequested = true; };
        return made;
    }

    [[nodiscard]] boot::BootScreen* boot() const
    {
        const auto frame = client.startup().outerFrame();
        return frame ? dynamic_cast<boot::BootScreen*>(frame->bootScreen().get()) : nullptr;
    }

    std::shared_ptr<testing::RecordingHitSender> hits = std::make_shared<testing::RecordingHitSender>();
    external::StatusDrain drain{quiet()};
    native::NativeUtilExtension extension{drain.queue(), httpSettings(), {}, unpackOptions()};
    external::NativeUtil bridge{extension, drain, quiet()};
    testing::RecordingAlerts alerts;
    std::vector<std::string> errors;
    bool exitRequested = false;
    Client client;
    engine::Subscription input;
    // The player's taps and typing, given in the next frame's input hook.
    std::vector<std::function<void()>> inputs;
    std::set<boot::BootScreen::State> seen;
};

HeadlessClient::HeadlessClient(const std::filesystem::path& appDirectory,
                               const std::filesystem::path& dataDirectory, std::string trackingId)
    : parts_(std::make_unique<Parts>(appDirectory, dataDirectory, std::move(trackingId)))
{
}

HeadlessClient::~HeadlessClient() = default;

void HeadlessClient::step()
{
    parts_->client.loop().step();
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
    parts_->inputs.emplace_back([stage = parts_->client.stage(), point = engine::Point{x, y}] {
        stage->touchAt(1, engine::TouchPhase::Began, point);
        stage->touchAt(1, engine::TouchPhase::Ended, point);
    });
}

void HeadlessClient::tapOn(const engine::DisplayObject& object)
{
    const auto bounds = object.boundsIn(parts_->client.stage().get());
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
    const auto* object = findShown(*parts_->client.stage(), name);
    if (object == nullptr) {
        return false;
    }
    tapOn(*object);
    return true;
}

std::chrono::steady_clock::duration HeadlessClient::rendererTime() const
{
    return parts_->client.rendererTime();
}

void HeadlessClient::saveSnapshot(const std::filesystem::path& file)
{
    engine::PngFile::write(file.string(), parts_->client.renderer().snapshotStage(*parts_->client.stage()));
}

std::shared_ptr<OuterFrame> HeadlessClient::frame() const
{
    return parts_->client.startup().outerFrame();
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

const std::vector<testing::RecordingHitSender::Hit>& HeadlessClient::analyticsHits() const
{
    return parts_->hits->hits;
}

engine::PopUpManager& HeadlessClient::popUps() const
{
    return parts_->client.popUps();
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
    return parts_->client.application().applicationStorageDirectory();
}

std::filesystem::path HeadlessClient::resourceDirectory() const
{
    return utils::AssetUtil::resDir();
}

} // namespace vesk::e2e
