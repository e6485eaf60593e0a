#pragma once
// The SDL-backed system services of a windowed run, and the mapping of SDL's window and quit
// events onto the application's lifecycle. SDL's video subsystem must be initialised first.

#include "engine/app/Clipboard.hpp"
#include "engine/app/ScreenSaver.hpp"
#include "engine/app/UrlOpener.hpp"

#include <memory>

union SDL_Event;

namespace vesk::engine {

class Application;

[[nodiscard]] std::unique_ptr<Clipboard> makeSdlClipboard();
[[nodiscard]] std::unique_ptr<UrlOpener> makeSdlUrlOpener();
[[nodiscard]] std::unique_ptr<ScreenSaver> makeSdlScreenSaver();

// Focus gained or the app brought to the foreground activates, focus lost or the app sent to the
// background deactivates, quit exits. Returns true when the event was one of these.
bool applySdlLifecycleEvent(Application& application, const SDL_Event& event);

} // namespace vesk::engine
