#pragma once
// Feeds SDL's keyboard and input-method events to the focused text input, and starts and stops
// SDL's text entry (with the input method's candidate window at the input) as the focus moves.

union SDL_Event;

namespace vesk::engine {

class SdlTextInput {
public:
    // Installs the focus hook that starts and stops SDL text entry.
    static void install();
    // True when the event was for the focused input.
    static bool handleEvent(const SDL_Event& event);
};

} // namespace vesk::engine
