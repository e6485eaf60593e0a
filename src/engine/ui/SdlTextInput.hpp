#pragma once
// Feeds SDL's keyboard and input-method events to the focused text input, and starts and stops
// SDL's text entry (with the input method's candidate window at the input) as the focus moves.

// Pass handleEvent as (part of) the observer of SdlWindow::processEvents: the keys a focused
// input takes then do not reach the stage's key listeners.

union SDL_Event;

namespace vesk::engine {

class Stage;

class SdlTextInput {
public:
    // Installs the focus hook that starts and stops SDL text entry; the stage maps the input's
    // area into the window for the input method's candidate window. It must outlive the hook.
    static void install(const Stage& stage);
    // Removes the hook; SDL text entry stops.
    static void uninstall();
    // True when the focused input took the event: typed text, the input method's composition, and
    // the keys that edit or type (Backspace, Enter, printable keys) while an input has the focus.
    static bool handleEvent(const SDL_Event& event);
};

} // namespace vesk::engine
