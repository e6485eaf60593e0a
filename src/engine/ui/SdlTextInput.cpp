/*
 * Routes SDL's text, composition and key events to the one input that TextInput reports as
 * focused, and turns SDL text entry on and off through the hook TextInput calls on focus changes.
 * A typed character arrives twice, first as a key press and then as text: the press is only
 * claimed, and the text is what gets inserted.
 */
#include "engine/ui/SdlTextInput.hpp"

#include "engine/display/Stage.hpp"
#include "engine/ui/TextInput.hpp"

#include <SDL.h>

#include <cmath>

namespace vesk::engine {

void SdlTextInput::install(const Stage& stage)
{
    TextInput::setTextEntryHook([&stage](bool active, const Rectangle& area) {
        if (!active) {
            SDL_StopTextInput();
            return;
        }
        const Rectangle& view = stage.viewport();
        // Scales stage units to the window: a viewport 800 wide for a stage 400 wide gives 2, so
        // an area at x 50 with the view at x 10 lands at 110. A width of zero falls back to 1
        // instead of dividing by it.
        const float scale = stage.stageWidth() > 0 && view.width > 0 ? view.width / stage.stageWidth() : 1;
        SDL_Rect rect{static_cast<int>(std::lround(view.x + area.x * scale)),
                      static_cast<int>(std::lround(view.y + area.y * scale)),
                      static_cast<int>(std::lround(area.width * scale)),
                      static_cast<int>(std::lround(area.height * scale))};
        SDL_SetTextInputRect(&rect);
        SDL_StartTextInput();
    });
}

void SdlTextInput::uninstall()
{
    TextInput::setTextEntryHook({});
    SDL_StopTextInput();
}

namespace {

bool isEnter(SDL_Keycode key)
{
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

// A key whose press also arrives as typed text.
bool typesText(const SDL_Keysym& key)
{
    const bool printable = key.sym >= SDLK_SPACE && key.sym < SDLK_DELETE;
    const bool keypad = key.scancode >= SDL_SCANCODE_KP_DIVIDE && key.scancode <= SDL_SCANCODE_KP_PERIOD;
    // Combinations with Ctrl, Alt or GUI type nothing here, so they stay free for the stage's
    // shortcuts.
    return (printable || keypad) && (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
}

bool takeKeyDown(TextInput& input, const SDL_Keysym& key)
{
    if (key.sym == SDLK_BACKSPACE) {
        input.deleteBackward();
        return true;
    }
    if (isEnter(key.sym)) {
        input.submit();
        return true;
    }
    return typesText(key);
}

} // namespace

bool SdlTextInput::handleEvent(const SDL_Event& event)
{
    TextInput* input = TextInput::focused();
    if (input == nullptr) {
        return false;
    }
    switch (event.type) {
    case SDL_TEXTINPUT:
        input->insertText(event.text.text);
        return true;
    case SDL_TEXTEDITING:
        input->setComposition(event.edit.text);
        return true;
    case SDL_KEYDOWN:
        return takeKeyDown(*input, event.key.keysym);
    case SDL_KEYUP:
        // Claims the release of the same keys whose press was claimed, so listeners do not see a
        // release on its own.
        return event.key.keysym.sym == SDLK_BACKSPACE || isEnter(event.key.keysym.sym) ||
               typesText(event.key.keysym);
    default:
        return false;
    }
}

} // namespace vesk::engine
