#pragma once
// Feeds SDL's keyboard and input-method events to the focused text input, and starts and stops
// SDL's text entry (with the input method's candidate window at the input) as the focus moves.

// Pass handleEvent as the observer of SdlWindow::processEvents.

union SDL_Event;

namespace vesk::engine {

class Stage;

class SdlTextInput {
public:
    // Installs the focus hook that starts and stops SDL text entry; the stage maps the input's
    // area into the window for the input method's candidate window. It must outlive the hook.
    static void install(const Stage& stage);
    // True when the event was for the focused input.
    static bool handleEvent(const SDL_Event& event);
};

} // namespace vesk::engine
