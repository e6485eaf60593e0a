#pragma once
// Shows one screen at a time out of screens registered by id. A screen's events can be mapped to
// the id of the screen that follows it; changes run through a transition (a cross-fade, a sliding
// stack) and the old screen is disposed once the change is complete. A change asked for while a
// transition runs waits its turn. Time comes from "enterFrame".

#include "engine/display/Juggler.hpp"
#include "engine/ui/Component.hpp"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {

class ScreenNavigator : public Component {
public:
    static constexpr const char* CHANGE = "change";
    static constexpr const char* CLEAR = "clear";
    static constexpr const char* TRANSITION_START = "transitionStart";
    static constexpr const char* TRANSITION_COMPLETE = "transitionComplete";
    // Dispatched on the leaving screen when a change starts, and on the new screen once it is shown,
    // with or without a transition.
    static constexpr const char* TRANSITION_OUT_START = "transitionOutStart";
    static constexpr const char* TRANSITION_IN_COMPLETE = "transitionInComplete";

    using ScreenFactory = std::function<std::shared_ptr<DisplayObject>()>;
    // Moves from the old screen to the new one (either may be null) and calls `done` once finished.
    using ScreenTransition =
        std::function<void(ScreenNavigator& navigator, const std::shared_ptr<DisplayObject>& oldScreen,
                           const std::shared_ptr<DisplayObject>& newScreen, std::function<void()> done)>;

    struct ScreenItem {
        ScreenFactory factory;
        // Event type of the screen -> id of the next screen (empty: clear the navigator).
        std::map<std::string, std::string> events;
        // Runs on the new screen before it is added (hand-over of arguments).
        std::function<void(DisplayObject&)> initializer;
    };

    ScreenNavigator();
    ~ScreenNavigator() override;

    void addScreen(const std::string& id, ScreenItem item);
    void removeScreen(const std::string& id);
    [[nodiscard]] bool hasScreen(const std::string& id) const { return screens_.contains(id); }
    [[nodiscard]] std::vector<std::string> screenIds() const;

    // Shows the screen (through the transition); queued while a transition runs. Throws Error for
    // an unknown id.
    void showScreen(const std::string& id);
    void clearScreen();

    [[nodiscard]] const std::string& activeScreenId() const { return activeId_; }
    [[nodiscard]] const std::shared_ptr<DisplayObject>& activeScreen() const { return active_; }
    [[nodiscard]] bool isTransitionActive() const { return transitionActive_; }

    void setTransition(ScreenTransition transition) { transition_ = std::move(transition); }
    [[nodiscard]] Juggler& juggler() { return juggler_; }
    // The size screens are laid out in; the stage size when none was set.
    [[nodiscard]] float screenWidth() const;
    [[nodiscard]] float screenHeight() const;

    // A cross-fade: the new screen fades in while the old one fades out.
    [[nodiscard]] static ScreenTransition fade(double seconds = 0.25, std::string ease = "easeOut");
    // The new screen slides in from the right over the old one, which moves out to the left; a
    // clear slides the old screen out to the right.
    [[nodiscard]] static ScreenTransition slideStack(double seconds = 0.25, std::string ease = "easeOut");

    [[nodiscard]] std::type_index styleKind() const override { return typeid(ScreenNavigator); }
    void dispose() override;

private:
    void change(std::optional<std::string> id);
    void finishChange(const std::shared_ptr<DisplayObject>& oldScreen);
    void onScreenEvent(const std::string& type);

    std::map<std::string, ScreenItem> screens_;
    std::string activeId_;
    std::shared_ptr<DisplayObject> active_;
    ListenerGroup activeListeners_;
    std::deque<std::optional<std::string>> pending_;
    ScreenTransition transition_;
    Juggler juggler_;
    ListenerHandle enterFrame_;
    bool transitionActive_ = false;
};

} // namespace vesk::engine
