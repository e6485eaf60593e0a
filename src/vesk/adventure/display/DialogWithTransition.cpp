/*
 * Wraps a display object as the single screen of a navigator, so that showing and clearing that
 * screen gives the slide in and out. close() clears the screen and waits for the transition event,
 * and onClosed then frees the wrapped object and removes the navigator. Calling dispose() directly
 * frees the same object without a slide.
 */
#include "vesk/adventure/display/DialogWithTransition.hpp"

#include "vesk/adventure/display/detail/RemoveDialog.hpp"

#include "engine/display/Stage.hpp"

namespace vesk::adventure::display {

DialogWithTransition::DialogWithTransition(std::shared_ptr<engine::DisplayObject> dialogScreen)
    : dialogScreen_(std::move(dialogScreen))
{
    setSize(engine::Stage::DESIGN_WIDTH, engine::Stage::DESIGN_HEIGHT);
}

DialogWithTransition::~DialogWithTransition() = default;

void DialogWithTransition::initialize()
{
    engine::ScreenNavigator::initialize();
    addScreen(DIALOG_SCREEN, {[screen = dialogScreen_] { return screen; }, {}, {}});
    // Set before showScreen so that the first appearance slides too.
    setTransition(slideStack(TRANSITION_SECONDS, TRANSITION_EASE));
    showScreen(DIALOG_SCREEN);
}

void DialogWithTransition::close()
{
    if (closing_ || disposed()) {
        return;
    }
    closing_ = true;
    // Registered before clearScreen, so the completion cannot be missed however soon it comes.
    transitionDone_ = addEventListener(TRANSITION_COMPLETE, [this](engine::Event&) {
        // The end of a slide-in that was still running when close() came.
        if (!activeScreen()) {
            onClosed();
        }
    });
    clearScreen();
}

void DialogWithTransition::onClosed()
{
    // Keeps the navigator alive to the end of this method, even if its removal drops the last
    // other owner.
    const auto self = shared_from_this();
    transitionDone_.reset();
    if (dialogScreen_) {
        dialogScreen_->dispose();
        dialogScreen_.reset();
    }
    detail::removeDialog(*this);
}

void DialogWithTransition::dispose()
{
    transitionDone_.reset();
    if (dialogScreen_) {
        dialogScreen_->dispose();
        dialogScreen_.reset();
    }
    engine::ScreenNavigator::dispose();
}

} // namespace vesk::adventure::display
