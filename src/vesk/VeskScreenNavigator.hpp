#pragma once
// The kit's screen navigator as the root frame uses it: every showScreen first dispatches
// SCREEN_CHANGING with the next id, a request for the screen already shown is then ignored, and
// each event route says whether it fades or switches at once. A screen that leaves from inside
// its own event is kept alive until the next frame, so its handler can return safely.

#include "engine/ui/ScreenNavigator.hpp"

#include <deque>
#include <map>
#include <optional>
#include <string>

namespace vesk {

class VeskScreenNavigator : public engine::ScreenNavigator {
public:
    struct Route {
        std::string next;
        // Without a transition.
        bool atOnce = false;
    };
    using Routes = std::map<std::string, Route>;

    VeskScreenNavigator();

    // The initializer runs on each new screen object before it is added.
    void addScreen(const std::string& id, ScreenFactory factory, Routes routes,
                   std::function<void(engine::DisplayObject&)> initializer = {});
    // Dispatches SCREEN_CHANGING (data: the id), then shows the screen: with the default
    // transition, or without one when `atOnce` is set. The screen already shown (or last asked
    // for) is left as it is.
    void showScreen(const std::string& id, bool atOnce = false);
    // Removes and disposes the active screen at once, without SCREEN_CHANGING.
    void clearScreen();

    [[nodiscard]] const Routes& routesOf(const std::string& id) const;
    void dispose() override;

private:
    void attachRoutes(engine::DisplayObject& screen, const Routes& routes);
    void onRoute(const Route& route);

    std::map<std::string, Routes> routes_;
    engine::ListenerGroup routeListeners_;
    // One entry per change asked of the kit: whether it runs without a transition.
    std::deque<bool> plannedAtOnce_;
    bool currentAtOnce_ = false;
    // The id the navigator shows once the queued changes are done ("" for none).
    std::string lastRequested_;
    std::shared_ptr<engine::DisplayObject> retired_;
    engine::ListenerHandle transitionStart_;
    engine::ListenerHandle frame_;
};

} // namespace vesk
