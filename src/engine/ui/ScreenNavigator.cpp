/*
 * Swaps screens built from registered factories, with at most one change in progress.
 * showScreen(), clearScreen() and mapped screen events all lead to change(), which installs the
 * new screen and starts the transition; the transition's callback leads to finishChange(), which
 * disposes of the old screen and starts the next queued request. transitionActive_ decides whether
 * a request runs or waits in pending_. Transitions animate on juggler_, which moves forward with
 * the frame events this component receives.
 */
#include "engine/ui/ScreenNavigator.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Stage.hpp"

namespace vesk::engine {

ScreenNavigator::ScreenNavigator()
{
    // The frame event carries the elapsed seconds; without them the tweens would stand still and a
    // tweened change would never finish.
    enterFrame_ = addEventListener(ENTER_FRAME, [this](Event& event) {
        if (const double* seconds = event.dataAs<double>()) {
            juggler_.advanceTime(*seconds);
        }
    });
}

ScreenNavigator::~ScreenNavigator() = default;

void ScreenNavigator::addScreen(const std::string& id, ScreenItem item)
{
    screens_[id] = std::move(item);
}

void ScreenNavigator::removeScreen(const std::string& id)
{
    // The active screen is cleared before its entry is erased; while a transition runs, that clear
    // is queued.
    if (id == activeId_) {
        clearScreen();
    }
    screens_.erase(id);
}

std::vector<std::string> ScreenNavigator::screenIds() const
{
    std::vector<std::string> ids;
    for (const auto& [id, item] : screens_) {
        ids.push_back(id);
    }
    return ids;
}

float ScreenNavigator::screenWidth() const
{
    if (explicitWidth()) {
        return *explicitWidth();
    }
    const Stage* s = stage();
    return s != nullptr ? s->stageWidth() : Stage::DESIGN_WIDTH;
}

float ScreenNavigator::screenHeight() const
{
    if (explicitHeight()) {
        return *explicitHeight();
    }
    const Stage* s = stage();
    return s != nullptr ? s->stageHeight() : Stage::DESIGN_HEIGHT;
}

void ScreenNavigator::showScreen(const std::string& id)
{
    if (!screens_.contains(id)) {
        throw Error("Screen with id '" + id + "' cannot be shown because it has not been defined.");
    }
    change(id);
}

void ScreenNavigator::clearScreen()
{
    change(std::nullopt);
}

// An empty optional means clear. During a transition the request is queued whole, so two screens
// at most take part in a change.
void ScreenNavigator::change(std::optional<std::string> id)
{
    if (transitionActive_) {
        pending_.push_back(std::move(id));
        return;
    }
    // The local pointer keeps the old screen alive through the transition, while dropping its
    // listeners stops its events from asking for further changes.
    std::shared_ptr<DisplayObject> oldScreen = active_;
    activeListeners_.clear();
    active_.reset();
    activeId_.clear();
    if (id) {
        const ScreenItem& item = screens_.at(*id);
        std::shared_ptr<DisplayObject> screen = item.factory ? item.factory() : nullptr;
        if (!screen) {
            throw Error("Screen with id '" + *id + "' has no display object.");
        }
        if (item.initializer) {
            item.initializer(*screen);
        }
        activeId_ = *id;
        active_ = screen;
        for (const auto& [type, next] : item.events) {
            // The listener holds its own copy of the event type, and the target id is looked up
            // only when the event fires.
            const std::string eventType = type;
            activeListeners_.add(
                screen->addEventListener(type, [this, eventType](Event&) { onScreenEvent(eventType); }));
        }
        // The width alone decides: a component that already has an explicit width keeps its own
        // size, others get the navigator's.
        if (auto* component = dynamic_cast<Component*>(screen.get());
            component && !component->explicitWidth()) {
            component->setSize(screenWidth(), screenHeight());
        }
        addChild(screen);
    }
    // Set before the events go out, so a change requested by one of their listeners is queued.
    transitionActive_ = true;
    dispatchEventWith(TRANSITION_START);
    if (oldScreen) {
        oldScreen->dispatchEventWith(TRANSITION_OUT_START);
    }
    const std::shared_ptr<DisplayObject> newScreen = active_;
    const auto done = [this, oldScreen] { finishChange(oldScreen); };
    // With no transition, or no screen on either side, the change completes within this call.
    if (transition_ && (oldScreen || newScreen)) {
        transition_(*this, oldScreen, newScreen, done);
    } else {
        done();
    }
}

void ScreenNavigator::finishChange(const std::shared_ptr<DisplayObject>& oldScreen)
{
    if (oldScreen) {
        // A screen that has meanwhile left this container is disposed of directly, unless that has
        // already happened.
        if (oldScreen->parentRaw() == this) {
            removeChild(*oldScreen, true);
        } else if (!oldScreen->disposed()) {
            oldScreen->dispose();
        }
    }
    // Lowered before the events, so a listener that asks for a change here starts it at once.
    transitionActive_ = false;
    if (const std::shared_ptr<DisplayObject> shown = active_) {
        shown->dispatchEventWith(TRANSITION_IN_COMPLETE);
    }
    dispatchEventWith(TRANSITION_COMPLETE);
    dispatchEventWith(active_ ? CHANGE : CLEAR);
    // Starts one request per finished change; the next one follows when that change ends. With b
    // and c queued, b completes before c begins.
    if (!pending_.empty()) {
        std::optional<std::string> next = std::move(pending_.front());
        pending_.pop_front();
        change(std::move(next));
    }
}

void ScreenNavigator::onScreenEvent(const std::string& type)
{
    const auto item = screens_.find(activeId_);
    if (item == screens_.end()) {
        return;
    }
    const auto next = item->second.events.find(type);
    if (next == item->second.events.end()) {
        return;
    }
    if (next->second.empty()) {
        clearScreen();
    } else {
        showScreen(next->second);
    }
}

ScreenNavigator::ScreenTransition ScreenNavigator::fade(double seconds, std::string ease)
{
    return [seconds, ease](ScreenNavigator& navigator, const std::shared_ptr<DisplayObject>& oldScreen,
                           const std::shared_ptr<DisplayObject>& newScreen, std::function<void()> done) {
        auto tween = navigator.juggler().tween(seconds, ease);
        // change() has already added the new screen, so it is made transparent before the first
        // tween step. One tween drives both screens, so they end together.
        if (newScreen) {
            newScreen->setAlpha(0);
            tween->animate(newScreen, &DisplayObject::alpha, &DisplayObject::setAlpha, 1.0);
        }
        if (oldScreen) {
            tween->animate(oldScreen, &DisplayObject::alpha, &DisplayObject::setAlpha, 0.0);
        }
        tween->onComplete(std::move(done));
    };
}

ScreenNavigator::ScreenTransition ScreenNavigator::slideStack(double seconds, std::string ease)
{
    return [seconds, ease](ScreenNavigator& navigator, const std::shared_ptr<DisplayObject>& oldScreen,
                           const std::shared_ptr<DisplayObject>& newScreen, std::function<void()> done) {
        const float width = navigator.screenWidth();
        auto tween = navigator.juggler().tween(seconds, ease);
        if (newScreen) {
            newScreen->setX(width);
            tween->animate(newScreen, &DisplayObject::x, &DisplayObject::setX, 0.0);
        }
        if (oldScreen) {
            // With a width of 400 the new screen moves from 400 to 0 and the old one to -400; on a
            // clear the old one goes to 400.
            tween->animate(oldScreen, &DisplayObject::x, &DisplayObject::setX, newScreen ? -width : width);
        }
        tween->onComplete(std::move(done));
    };
}

void ScreenNavigator::dispose()
{
    enterFrame_.reset();
    activeListeners_.clear();
    pending_.clear();
    // Drops running tweens, whose completion callback would otherwise call back into this
    // navigator.
    juggler_.purge();
    Component::dispose();
}

} // namespace vesk::engine
