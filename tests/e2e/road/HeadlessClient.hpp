#pragma once
// The client wired as the executable wires it, in this process and headless, over an app
// directory and a data directory. The test steps its frames and taps and types like a player: its
// input goes on SDL's event queue at window coordinates and reaches the client through the
// window's own event handling. The sockets and the loaders run in real time. Alerts are recorded
// so that the test can press their buttons.

#include "support/RecordingAlerts.hpp"
#include "support/RecordingHitSender.hpp"

#include "vesk/ShellParts.hpp"
#include "vesk/boot/BootScreen.hpp"

#include "engine/display/Point.hpp"
#include "engine/display/Rectangle.hpp"
#include "engine/ui/ScreenNavigator.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vesk {
class OuterFrame;
}

namespace vesk::engine {
class DisplayObject;
class PopUpManager;
} // namespace vesk::engine

namespace vesk::e2e {

class HeadlessClient {
public:
    // With a tracking id the client sends its analytics hits, which are recorded.
    HeadlessClient(const std::filesystem::path& appDirectory, const std::filesystem::path& dataDirectory,
                   std::string trackingId = {});
    HeadlessClient(const HeadlessClient&) = delete;
    HeadlessClient& operator=(const HeadlessClient&) = delete;
    ~HeadlessClient();

    // One frame: the next frame's worth of queued input, then the frame's work.
    void step();
    // Steps frames until the condition holds; false at the deadline of wall-clock time, which is
    // generous: Debug builds with sanitizers draw slowly on a loaded machine.
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::steady_clock::duration timeout = std::chrono::seconds(120));
    // A mouse click at the stage point, given in the next frame's input.
    void tap(float x, float y);
    // The mouse pressed at `from`, moved to `to` in that many steps and released there, in one
    // frame's input. Points are in stage units.
    void drag(engine::Point from, engine::Point to, int moves);
    // The mouse pressed at the first point, moved to each further point in a frame of its own and
    // released at the last, in the frames after the input before it. Points are in stage units.
    void drag(const std::vector<engine::Point>& points);
    // Taps the middle of the object's bounds on the stage.
    void tapOn(const engine::DisplayObject& object);
    // Taps the middle of the topmost shown object of that name (a part of a sprite animation, for
    // one); false when there is none.
    bool tapObject(const std::string& name);
    // A shown object and its bounds on the stage.
    struct Shown {
        const engine::DisplayObject* object = nullptr;
        engine::Rectangle bounds;
    };
    // Every shown object of that name below shown containers, in drawing order.
    [[nodiscard]] std::vector<Shown> shownObjects(const std::string& name) const;
    // The space key pressed and released, in the next frame's input.
    void pressSpace();
    // Text typed into the focused input, in the frame after the taps before it.
    void type(const std::string& utf8);
    // The client's time spent in the renderer so far.
    [[nodiscard]] std::chrono::steady_clock::duration rendererTime() const;
    // Draws the stage and writes it as a PNG.
    void saveSnapshot(const std::filesystem::path& file);

    [[nodiscard]] std::shared_ptr<OuterFrame> frame() const;
    // The screen of that id is made by the factory from the next time it is shown, with the
    // shared screen arguments and the id's routes.
    void replaceScreen(const std::string& id, engine::ScreenNavigator::ScreenFactory factory) const;
    // The screen of that id is its placeholder again, for roads that pass a screen without playing it.
    void useStandIn(const std::string& id) const;
    // The client's scheduler, renderer and stage as the shell's screens get them.
    [[nodiscard]] ShellContext shellContext() const;
    // The boot screen while the root frame shows it.
    [[nodiscard]] boot::BootScreen* boot() const;
    [[nodiscard]] std::optional<boot::BootScreen::State> bootState() const;
    // Every boot state seen at the end of a frame.
    [[nodiscard]] const std::set<boot::BootScreen::State>& bootStatesSeen() const;
    // The active screen once its transition is over; empty before.
    [[nodiscard]] std::string settledScreenId() const;
    [[nodiscard]] bool networkErrorShown() const;
    [[nodiscard]] testing::RecordingAlerts& alerts() const;
    [[nodiscard]] const std::vector<testing::RecordingHitSender::Hit>& analyticsHits() const;
    [[nodiscard]] engine::PopUpManager& popUps() const;
    // Errors that reached the frame loop's handler.
    [[nodiscard]] const std::vector<std::string>& errors() const;
    [[nodiscard]] bool exitRequested() const;
    // Where the key-value store and the resources live.
    [[nodiscard]] std::filesystem::path storageDirectory() const;
    [[nodiscard]] std::filesystem::path resourceDirectory() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace vesk::e2e
