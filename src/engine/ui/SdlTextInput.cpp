#include "engine/ui/SdlTextInput.hpp"

#include "engine/ui/TextInput.hpp"

#include <SDL.h>

#include <cmath>

namespace vesk::engine {

void SdlTextInput::install()
{
    TextInput::setTextEntryHook([](bool active, const Rectangle& area) {
        if (active) {
            SDL_Rect rect{static_cast<int>(std::lround(area.x)), static_cast<int>(std::lround(area.y)),
                          static_cast<int>(std::lround(area.width)),
                          static_cast<int>(std::lround(area.height))};
            SDL_SetTextInputRect(&rect);
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    });
}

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
        if (event.key.keysym.sym == SDLK_BACKSPACE) {
            input->deleteBackward();
            return true;
        }
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
            input->submit();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace vesk::engine
