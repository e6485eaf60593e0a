/*
 * Runs the kit's screen changes while remembering for each one whether it fades. showScreen() and
 * clearScreen() queue a flag before calling the kit; the TRANSITION_START listener takes the front
 * flag and the transition function reads it, so flags and started changes must stay paired one to
 * one. A new screen's initializer attaches its route listeners, which lead back into showScreen().
 */
#include "vesk/VeskScreenNavigator.hpp"

#include "vesk/VeskEventType.hpp"

namespace vesk {

VeskScreenNavigator::VeskScreenNavigator()
{
    setTransition([this, fade = fade()](engine::ScreenNavigator& navigator,
                                        const std::shared_ptr<engine::DisplayObject>& oldScreen,
                                        const std::shared_ptr<engine::DisplayObject>& newScreen,
                                        std::function<void()> done) {
        if (currentAtOnce_) {
            done();
        } else {
            fade(navigator, oldScreen, newScreen, std::move(done));
        }
    });
    transitionStart_ = addEventListener(TRANSITION_START, [this](engine::Event&) {
        // Without a queued flag the change fades.
        currentAtOnce_ = plannedAtOnce_.empty() ? false : plannedAtOnce_.front();
        if (!plannedAtOnce_.empty()) {
            plannedAtOnce_.pop_front();
        }
        if (!activeScreen()) {
            routeListeners_.clear();
        }
    });
    // Releases the screen that onRoute() kept alive.
    frame_ = addEventListener(ENTER_FRAME, [this](engine::Event&) { retired_.reset(); });
}

void VeskScreenNavigator::addScreen(const std::string& id, ScreenFactory factory, Routes routes,
                                    std::function<void(engine::DisplayObject&)> initializer)
{
    routes_[id] = std::move(routes);
    ScreenItem item;
    item.factory = std::move(factory);
    item.initializer = [this, id, initializer = std::move(initializer)](engine::DisplayObject& screen) {
        if (initializer) {
            initializer(screen);
        }
        // Looked up when the screen is made, so registering an id again changes the routes of its
        // next screen.
        attachRoutes(screen, routes_.at(id));
    };
    ScreenNavigator::addScreen(id, std::move(item));
}

const VeskScreenNavigator::Routes& VeskScreenNavigator::routesOf(const std::string& id) const
{
    static const Routes none;
    const auto found = routes_.find(id);
    return found == routes_.end() ? none : found->second;
}

void VeskScreenNavigator::showScreen(const std::string& id, bool atOnce)
{
    dispatchEventWith(VeskEventType::SCREEN_CHANGING, false, id);
    if (id == lastRequested_) {
        return;
    }
    lastRequested_ = id;
    plannedAtOnce_.push_back(atOnce);
    try {
        ScreenNavigator::showScreen(id);
    } catch (...) {
        // The flag just queued is the last one; left behind, it would be taken by a later change.
        plannedAtOnce_.pop_back();
        lastRequested_ = activeScreenId();
        throw;
    }
}

void VeskScreenNavigator::clearScreen()
{
    // A pending request counts as well: clearing is skipped only when nothing is shown and nothing
    // was asked for.
    if (lastRequested_.empty() && !activeScreen()) {
        return;
    }
    lastRequested_.clear();
    plannedAtOnce_.push_back(true);
    ScreenNavigator::clearScreen();
}

void VeskScreenNavigator::attachRoutes(engine::DisplayObject& screen, const Routes& routes)
{
    // One group serves the current screen, so the previous screen's listeners go first.
    routeListeners_.clear();
    for (const auto& [type, route] : routes) {
        routeListeners_.add(
            screen.addEventListener(type, [this, route = route](engine::Event&) { onRoute(route); }));
    }
}

void VeskScreenNavigator::onRoute(const Route& route)
{
    // The screen dispatching the event may be disposed by the change; keep it until the next frame.
    retired_ = activeScreen();
    showScreen(route.next, route.atOnce);
}

void VeskScreenNavigator::dispose()
{
    // Both handles go before the base class tears down, so its events no longer reach this object.
    transitionStart_.reset();
    frame_.reset();
    routeListeners_.clear();
    retired_.reset();
    ScreenNavigator::dispose();
}

} // namespace vesk
