#pragma once
// Slides a dialog in as the one screen of a navigator, and out again on close(), after which the
// dialog and the navigator are disposed (a pop-up is taken off the pop-up manager first).

#include "engine/display/EventDispatcher.hpp"
#include "engine/ui/ScreenNavigator.hpp"

#include <memory>

namespace vesk::adventure::display {

class DialogWithTransition : public engine::ScreenNavigator {
public:
    static constexpr const char* DIALOG_SCREEN = "DIALOG_SCREEN";
    static constexpr double TRANSITION_SECONDS = 0.18;
    static constexpr const char* TRANSITION_EASE = "easeOut";

    explicit DialogWithTransition(std::shared_ptr<engine::DisplayObject> dialogScreen);
    ~DialogWithTransition() override;

    [[nodiscard]] const std::shared_ptr<engine::DisplayObject>& dialogScreen() const { return dialogScreen_; }
    // Slides the dialog out; a second call does nothing.
    void close();

    void dispose() override;

protected:
    void initialize() override;

private:
    void onClosed();

    std::shared_ptr<engine::DisplayObject> dialogScreen_;
    engine::ListenerHandle transitionDone_;
    bool closing_ = false;
};

} // namespace vesk::adventure::display
