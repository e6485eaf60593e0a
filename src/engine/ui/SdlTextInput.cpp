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
        const float scale = stage.stageWidth() > 0 && view.width > 0 ? view.width / stage.stageWidth() : 1;
        SDL_Rect rect{static_cast<int>(std::lround(view.x + area.x * scale)),
                      static_cast<int>(std::lround(view.y + area.y * scale)),
                      static_cast<int>(std::lround(area.width * scale)),
                      static_cast<int>(std::lround(area.height * scale))};
        SDL_SetTextInputRect(&rect);
        SDL_StartTextInput();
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
