/*
 * Runs the real client on a headless 640 by 1136 window and plays the user for the road tests.
 * Taps, drags, keys and text are only queued, as closures grouped by frame, and reach SDL when
 * step() runs: it pushes one frame's input, runs the client's loop once and notes the boot state.
 * Input therefore has no effect until step() or waitUntil() is called after it. The queries read
 * the live stage, frame and recorders directly, so they show the client as the last step left it.
 */
#include "e2e/road/HeadlessClient.hpp"

#include "support/PollUntil.hpp"
#include "support/RecordingHitSender.hpp"

#include "vesk/Client.hpp"
#include "vesk/OuterFrame.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/common/display/NetworkView.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/placeholder/PlaceholderScreens.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/display/PngFile.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"

#include <SDL.h>

#include <cmath>
#include <deque>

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

// Every shown object of that name in drawing order, below shown containers.
void collectShown(const engine::DisplayObject& object, const std::string& name,
                  std::vector<const engine::DisplayObject*>& found)
{
    // A hidden container hides its whole subtree, so the search stops here even if a child is
    // itself marked visible.
    if (!object.visible()) {
        return;
    }
    // A match does not end the descent: a container is listed before any children of the same
    // name, which are drawn over it.
    if (object.name() == name) {
        found.push_back(&object);
    }
    if (const auto* container = dynamic_cast<const engine::DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->children()) {
            collectShown(*child, name, found);
        }
    }
}

// The last shown object of that name in drawing order, below a shown container.
const engine::DisplayObject* findShown(const engine::DisplayObject& object, const std::string& name)
{
    std::vector<const engine::DisplayObject*> found;
    collectShown(object, name, found);
    // The last match is the one drawn on top, which is what tapObject() should hit when several
    // share a name.
    return found.empty() ? nullptr : found.back();
}

// SDL's text events carry up to this many bytes of UTF-8, without the terminating zero.
constexpr std::size_t TEXT_EVENT_BYTES = sizeof(SDL_TextInputEvent::text) - 1;

// The text cut at character boundaries into pieces that fit one text event each.
std::vector<std::string> textEventChunks(const std::string& utf8)
{
    std::vector<std::string> chunks;
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = std::min(utf8.size(), start + TEXT_EVENT_BYTES);
        // A byte of the form 10xxxxxx continues a character, so the cut moves back to a lead byte.
        // Twelve three-byte characters make 36 bytes: with a limit of 31 the cut falls inside the
        // eleventh, moves back to 30, and the pieces are 30 and 6 bytes long. At the end of the
        // text there is no following byte to look at.
        while (end < utf8.size() && end > start && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
            --end;
        }
        chunks.push_back(utf8.substr(start, end - start));
        start = end;
    }
    return chunks;
}

void pushMouse(Uint32 type, SDL_Point at)
{
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = at.x;
        event.motion.y = at.y;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = at.x;
        event.button.y = at.y;
    }
    SDL_PushEvent(&event);
}

void pushKey(Uint32 type, SDL_Keycode key)
{
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

void pushText(const std::string& chunk)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // No terminator is copied: the event was zeroed above, and a chunk of at most TEXT_EVENT_BYTES
    // leaves the last byte zero.
    std::copy(chunk.begin(), chunk.end(), event.text.text);
    SDL_PushEvent(&event);
}

} // namespace

// What the player does, as SDL events put on the window's queue one frame's worth at a time:
// typed text goes in the frame after the taps before it, as a player types once the field shows
// its focus, and each step of a drag has a frame of its own.
class InputQueue {
public:
    // `alone`: in a frame of its own, after the input before it.
    void add(bool alone, std::function<void()> push)
    {
        // A lone entry neither joins the frame before it nor lets later input join its own. Tap,
        // tap, text, tap thus gives three frames: both taps, the text, the last tap.
        if (frames_.empty() || alone || frames_.back().alone) {
            frames_.push_back({alone, {}});
        }
        frames_.back().pushes.push_back(std::move(push));
    }
    // Puts the next frame's events on SDL's queue.
    void pushNext()
    {
        if (frames_.empty()) {
            return;
        }
        // The closures run only now, so whatever they compute, such as window points, reflects
        // this frame and not the moment of queuing.
        for (const auto& push : frames_.front().pushes) {
            push();
        }
        frames_.pop_front();
    }

private:
    struct Frame {
        bool alone = false;
        std::vector<std::function<void()>> pushes;
    };
    std::deque<Frame> frames_;
};

// Owns the client and everything it is wired to. Member order matters: options() runs while
// `client` is being initialised and reads the members declared above it, and the client, holding
// pointers to them, is destroyed before they are. The callbacks capture `this`, so the object must
// stay at one address.
struct HeadlessClient::Parts {
    Parts(const std::filesystem::path& appDirectory, const std::filesystem::path& dataDirectory,
          std::string trackingId)
        : client(options(appDirectory, dataDirectory, std::move(trackingId)))
    {
        // Called in the body and not in the initialiser list, so that `inputs` and `seen`,
        // declared after the client, exist as well.
        client.invoke();
    }

    // The window point of a stage point, through the stage's viewport.
    [[nodiscard]] SDL_Point windowPoint(engine::Point stagePoint) const
    {
        const auto& stage = *client.stage();
        const auto& view = stage.viewport();
        // One scale taken from the width serves both axes. With a stage 320 wide in a viewport 640
        // wide it is 2, so stage x 100 lands at the viewport's x plus 200. A stage without width
        // yet uses 1, which avoids dividing by zero.
        const float scale = stage.stageWidth() > 0 ? view.width / stage.stageWidth() : 1;
        return {static_cast<int>(std::lround(view.x + stagePoint.x * scale)),
                static_cast<int>(std::lround(view.y + stagePoint.y * scale))};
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
        // The exception is rethrown only to reach its message, which a test later reads through
        // errors().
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

    // The pointer is borrowed from the frame, so fetch it anew after a step. It is null before the
    // frame exists and when the frame holds no boot screen.
    [[nodiscard]] boot::BootScreen* boot() const
    {
        const auto frame = client.startup().outerFrame();
        return frame ? dynamic_cast<boot::BootScreen*>(frame->bootScreen().get()) : nullptr;
    }

    // Shared with the client, which sends into it while analyticsHits() reads from it.
    std::shared_ptr<testing::RecordingHitSender> hits = std::make_shared<testing::RecordingHitSender>();
    external::StatusDrain drain{quiet()};
    // Built from the drain's queue and then handed to the bridge along with the drain, so these
    // three must keep this order.
    native::NativeUtilExtension extension{drain.queue(), httpSettings(), {}, unpackOptions()};
    external::NativeUtil bridge{extension, drain, quiet()};
    testing::RecordingAlerts alerts;
    std::vector<std::string> errors;
    bool exitRequested = false;
    Client client;
    InputQueue inputs;
    std::set<boot::BootScreen::State> seen;
};

HeadlessClient::HeadlessClient(const std::filesystem::path& appDirectory,
                               const std::filesystem::path& dataDirectory, std::string trackingId)
    : parts_(std::make_unique<Parts>(appDirectory, dataDirectory, std::move(trackingId)))
{
}

// Defaulted here because the unique_ptr needs the complete Parts to delete it.
HeadlessClient::~HeadlessClient() = default;

// Input goes first so that this very pass of the loop can handle it. The boot state is sampled
// once after the pass, so a state entered and left within a single pass is not recorded.
void HeadlessClient::step()
{
    parts_->inputs.pushNext();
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

// With zero moves the loop in drag() is skipped, and with it the division by the move count: what
// remains is motion, press and release at one point.
void HeadlessClient::tap(float x, float y)
{
    drag({x, y}, {x, y}, 0);
}

// The whole gesture falls in one frame, unlike the overload taking a list of points. Four moves
// from x 0 to x 100 pass 25, 50, 75 and 100 before the release.
void HeadlessClient::drag(engine::Point from, engine::Point to, int moves)
{
    parts_->inputs.add(false, [this, from, to, moves] {
        const SDL_Point start = parts_->windowPoint(from);
        pushMouse(SDL_MOUSEMOTION, start);
        pushMouse(SDL_MOUSEBUTTONDOWN, start);
        for (int i = 1; i <= moves; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(moves);
            pushMouse(SDL_MOUSEMOTION,
                      parts_->windowPoint({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}));
        }
        pushMouse(SDL_MOUSEBUTTONUP, parts_->windowPoint(to));
    });
}

// Each point takes a step of its own, so three points need three steps: press at the first, motion
// at the second, release at the third. A single point is pressed and released in one frame, and an
// empty list queues nothing.
void HeadlessClient::drag(const std::vector<engine::Point>& points)
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool last = i + 1 == points.size();
        parts_->inputs.add(true, [this, at = points[i], first = i == 0, last] {
            const SDL_Point point = parts_->windowPoint(at);
            pushMouse(SDL_MOUSEMOTION, point);
            if (first) {
                pushMouse(SDL_MOUSEBUTTONDOWN, point);
            }
            if (last) {
                pushMouse(SDL_MOUSEBUTTONUP, point);
            }
        });
    }
}

// The bounds are in stage coordinates, the same that tap() takes. The object pointers are borrowed
// from the display tree.
std::vector<HeadlessClient::Shown> HeadlessClient::shownObjects(const std::string& name) const
{
    const auto& stage = parts_->client.stage();
    std::vector<const engine::DisplayObject*> found;
    collectShown(*stage, name, found);
    std::vector<Shown> shown;
    for (const auto* object : found) {
        shown.push_back({object, object->boundsIn(stage.get())});
    }
    return shown;
}

// The centre is worked out now, not when the tap is pushed, so an object still moving may have
// left that point by then. It also means the object need not outlive this call.
void HeadlessClient::tapOn(const engine::DisplayObject& object)
{
    const auto bounds = object.boundsIn(parts_->client.stage().get());
    tap(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
}

void HeadlessClient::pressSpace()
{
    parts_->inputs.add(false, [] {
        pushKey(SDL_KEYDOWN, SDLK_SPACE);
        pushKey(SDL_KEYUP, SDLK_SPACE);
    });
}

// Long text goes out as several events within the same frame. Empty text sends no event but still
// uses up a frame.
void HeadlessClient::type(const std::string& utf8)
{
    parts_->inputs.add(true, [utf8] {
        for (const auto& chunk : textEventChunks(utf8)) {
            pushText(chunk);
        }
    });
}

// True means that a tap was queued, not that anything has reacted to it; on false nothing is
// queued.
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

// The frame must already exist, as it is used without a null check. The screen arguments are
// captured at registration and given to each game screen the factory makes; other screens are left
// as they are.
void HeadlessClient::replaceScreen(const std::string& id,
                                   engine::ScreenNavigator::ScreenFactory factory) const
{
    const auto root = frame();
    root->screenNavigator().addScreen(id, std::move(factory), OuterFrame::routesOf(id),
                                      [args = root->screenArgs()](engine::DisplayObject& screen) {
                                          if (auto* game = dynamic_cast<common::IGameScreen*>(&screen)) {
                                              game->setScreenArgs(args);
                                          }
                                      });
}

void HeadlessClient::useStandIn(const std::string& id) const
{
    replaceScreen(id, placeholder::factoryOf(id));
}

// The juggler and renderer are plain pointers into this client, so the context must not be used
// after it is gone.
ShellContext HeadlessClient::shellContext() const
{
    ShellContext context;
    context.juggler = &parts_->client.juggler();
    context.renderer = &parts_->client.renderer();
    context.stage = parts_->client.stage();
    return context;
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

// Empty before the frame exists, while the boot screen is up and during a transition, so comparing
// with an id succeeds only once that screen has settled.
std::string HeadlessClient::settledScreenId() const
{
    const auto root = frame();
    if (!root || boot() != nullptr) {
        return {};
    }
    auto& navigator = root->screenNavigator();
    return navigator.isTransitionActive() ? std::string() : navigator.activeScreenId();
}

// False as well when the frame or its network view does not exist yet.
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
