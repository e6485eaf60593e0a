/*
 * Implements the clipboard, URL and screen saver interfaces as thin calls into SDL, and translates
 * SDL events into calls on the Application. The concrete classes stay private to this source; the
 * factories hand them out as owned interface pointers. SDL's zero-for-success results become
 * booleans on the way.
 */
#include "engine/app/SdlSystem.hpp"

#include "engine/app/Application.hpp"

#include <SDL.h>

namespace vesk::engine {
namespace {

class SdlClipboard final : public Clipboard {
public:
    [[nodiscard]] bool setText(const std::string& text) override
    {
        return SDL_SetClipboardText(text.c_str()) == 0;
    }
    [[nodiscard]] std::optional<std::string> text() const override
    {
        // Asking first lets an absent text come back as nullopt rather than as an empty string.
        if (SDL_HasClipboardText() != SDL_TRUE) {
            return std::nullopt;
        }
        char* raw = SDL_GetClipboardText();
        if (!raw) {
            return std::nullopt;
        }
        // The buffer is the caller's and came from SDL's allocator, so it is copied and then
        // released with SDL_free, not free or delete.
        std::string result(raw);
        SDL_free(raw);
        return result;
    }
    void clear() override { SDL_SetClipboardText(""); }
};

class SdlUrlOpener final : public UrlOpener {
protected:
    // True means only that SDL accepted the request, not that a page was opened.
    bool launch(const std::string& url) override { return SDL_OpenURL(url.c_str()) == 0; }
};

class SdlScreenSaver final : public ScreenSaver {
public:
    void setEnabled(bool enabled) override
    {
        if (enabled) {
            SDL_EnableScreenSaver();
        } else {
            SDL_DisableScreenSaver();
        }
    }
};

} // namespace

std::unique_ptr<Clipboard> makeSdlClipboard()
{
    return std::make_unique<SdlClipboard>();
}

std::unique_ptr<UrlOpener> makeSdlUrlOpener()
{
    return std::make_unique<SdlUrlOpener>();
}

std::unique_ptr<ScreenSaver> makeSdlScreenSaver()
{
    return std::make_unique<SdlScreenSaver>();
}

bool applySdlLifecycleEvent(Application& application, const SDL_Event& event)
{
    // The result tells the caller whether the event was used here. Window events share one type,
    // so their subtype decides: a restore activates just as gained focus does, while a move or
    // resize returns false and is left to others. Minimising a window that also loses focus can
    // call deactivate() twice.
    switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        application.exit();
        return true;
    case SDL_APP_WILLENTERBACKGROUND:
        application.deactivate();
        return true;
    case SDL_APP_DIDENTERFOREGROUND:
        application.activate();
        return true;
    case SDL_WINDOWEVENT:
        // A minimised window is in the background even where the focus stays.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
            event.window.event == SDL_WINDOWEVENT_RESTORED) {
            application.activate();
            return true;
        }
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            application.deactivate();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace vesk::engine
