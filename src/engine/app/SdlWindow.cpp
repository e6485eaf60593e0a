/*
 * Owns an SDL window with its GLES context and feeds SDL's input to a Stage. Construction follows
 * SDL's order: video driver, GL library, attributes, window, then context; the Impl releases
 * whatever was reached if a step throws. processEvents() drains the queue, lets the observer take
 * events first, and turns the rest into touches, key events or returned Signals. The mouse button
 * state lives in the Impl, so a drag carries on across calls.
 */
#include "engine/app/SdlWindow.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/KeyboardEvent.hpp"
#include "engine/display/Stage.hpp"

#include <SDL.h>
#include <GLES2/gl2.h>

#include <cstdlib>
#include <utility>

namespace vesk::engine {

namespace {

// Mouse touches use id 0; fingers use 1 + their SDL finger id.
constexpr int MOUSE_TOUCH_ID = 0;

std::uint32_t keyCodeOf(SDL_Keycode key)
{
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyboardEvent::BACK;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyboardEvent::ENTER;
    case SDLK_SPACE:
        return KeyboardEvent::SPACE;
    default:
        break;
    }
    // SDL's letter codes are lower case, the stage gets upper case: 'd' is 100, so 100 - 97 + 65
    // gives 68, 'D'. Other keys keep SDL's own code.
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<std::uint32_t>(key - SDLK_a + 'A');
    }
    return static_cast<std::uint32_t>(key);
}

} // namespace

// The GL driver stays loaded for the whole process (see the constructor); SDL's record of it is
// never freed, which leak checks in sanitizer builds are told here. So is fontconfig's: its
// configuration lives until the process ends, and its patterns point to their elements by
// offsets, which the checker cannot follow.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by its unmangled name and reads one suppression per
    // line, so neither the linkage nor the format can change.
    return "leak:libSDL2\nleak:libfontconfig\n";
}

// Everything that must outlive a move of the SdlWindow. The members start null and are filled step
// by step by the constructor, so the destructor checks each one and also serves a construction
// that failed halfway.
struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool mouseDown = false;
    bool keptUntilProcessEnds = false;

    ~Impl()
    {
        // The context goes before the window it was made for, and both before the video subsystem
        // that they depend on.
        if (context) {
            SDL_GL_DeleteContext(context);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

SdlWindow::SdlWindow(const Options& options) : impl_(std::make_unique<Impl>())
{
    if (options.headless) {
        // Same GL path, no display: Mesa's software renderer behind the offscreen driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    // The driver is picked here, so the environment variable has to be set before. The 0 passed to
    // setenv keeps a value that the user has already set.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw Error(std::string("SDL video init failed: ") + SDL_GetError());
    }
    // Keeps the GL driver loaded for the process: unloading it per window costs start-up time and
    // hides the driver's own allocations from leak reports.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        throw Error(std::string("GL library load failed: ") + SDL_GetError());
    }
    // Without these hints SDL would also report a finger as a mouse and a mouse as a finger, and
    // one press would reach the stage as two touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL reads the profile and buffer sizes when it creates the window, so they are set before
    // it.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
    if (!impl_->window) {
        throw Error(std::string("SDL window creation failed: ") + SDL_GetError());
    }
    // Tries GLES 3.0 first and falls back to 2.0; only the failure of both is an error.
    for (const int major : {3, 2}) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        impl_->context = SDL_GL_CreateContext(impl_->window);
        if (impl_->context) {
            break;
        }
    }
    if (!impl_->context) {
        throw Error(std::string("GLES context creation failed: ") + SDL_GetError());
    }
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    // Applies to the current context, hence after SDL_GL_MakeCurrent. Headless runs never wait for
    // a display refresh, whatever the vsync option says.
    SDL_GL_SetSwapInterval(options.vsync && !options.headless ? 1 : 0);
}

SdlWindow::SdlWindow(SdlWindow&& other) noexcept = default;
SdlWindow& SdlWindow::operator=(SdlWindow&& other) noexcept = default;
SdlWindow::~SdlWindow()
{
    // A window that was moved from has no Impl left, so the pointer is tested before the flag.
    if (impl_ && impl_->keptUntilProcessEnds) {
        // Still reachable (for leak checks) when the process ends.
        static std::unique_ptr<Impl> kept;
        kept = std::move(impl_);
    }
}

void SdlWindow::keepUntilProcessEnds()
{
    // Only sets a flag that the destructor reads. It sits in the Impl, so it follows the window
    // through a move.
    impl_->keptUntilProcessEnds = true;
}

int SdlWindow::width() const
{
    // Size in window units, the ones mouse events use. On a high-density display the drawable size
    // below, in pixels, can be larger, since the window allows high DPI.
    int w = 0;
    SDL_GetWindowSize(impl_->window, &w, nullptr);
    return w;
}

int SdlWindow::height() const
{
    int h = 0;
    SDL_GetWindowSize(impl_->window, nullptr, &h);
    return h;
}

int SdlWindow::drawableWidth() const
{
    // Pixels of the GL framebuffer, the right measure for a viewport but not for input positions.
    int w = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, nullptr);
    return w;
}

int SdlWindow::drawableHeight() const
{
    int h = 0;
    SDL_GL_GetDrawableSize(impl_->window, nullptr, &h);
    return h;
}

void SdlWindow::setSize(int width, int height)
{
    SDL_SetWindowSize(impl_->window, width, height);
}

std::optional<float> SdlWindow::displayDpi() const
{
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    float dpi = 0;
    // A zero or negative density counts as unknown too, so callers can divide by the result.
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0) {
        return std::nullopt;
    }
    return dpi;
}

std::string SdlWindow::rendererDescription() const
{
    // Asks the current GL context, so this window's context must be current on the calling thread.
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return text ? text : "";
}

SdlWindow::Signals SdlWindow::processEvents(Stage& stage, const Observer& observe)
{
    Signals signals;
    // Refreshed before any event, so that touches map correctly even when no resize event is
    // queued.
    stage.setWindowSize(static_cast<float>(width()), static_cast<float>(height()));
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // An event taken here sets no signal either, so an observer that takes the quit event must
        // act on it itself.
        if (observe && observe(e)) {
            continue;
        }
        switch (e.type) {
        case SDL_QUIT:
            signals.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                // The signals add up over the whole queue: both focus flags can be set after one
                // call, and their order is not kept.
                signals.focusGained = true;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                signals.focusLost = true;
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // Applied in queue order, so touches later in the queue are mapped with the new
                // size.
                stage.setWindowSize(static_cast<float>(e.window.data1), static_cast<float>(e.window.data2));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                impl_->mouseDown = true;
                stage.touchAtWindow(MOUSE_TOUCH_ID, TouchPhase::Began,
                                    {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A release counts only after a press that reached the stage, so no touch ends that
            // never began there, for example when the observer took the press.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                impl_->mouseDown) {
                impl_->mouseDown = false;
                stage.touchAtWindow(MOUSE_TOUCH_ID, TouchPhase::Ended,
                                    {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                // Without the button held, a move is reported as hovering and starts no touch.
                stage.touchAtWindow(MOUSE_TOUCH_ID, impl_->mouseDown ? TouchPhase::Moved : TouchPhase::Hover,
                                    {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            // SDL gives finger positions normalised to the window.
            const Point at{e.tfinger.x * static_cast<float>(width()),
                           e.tfinger.y * static_cast<float>(height())};
            // The mask keeps the low 16 bits, giving ids 1 to 65536, which never meet the mouse's
            // 0.
            stage.touchAtWindow(1 + static_cast<int>(e.tfinger.fingerId & 0xFFFF), phase, at);
            break;
        }
        case SDL_KEYDOWN:
            // SDL repeats key-down while a key is held; the stage sees only the first.
            if (!e.key.repeat) {
                stage.keyDown(keyCodeOf(e.key.keysym.sym));
            }
            break;
        case SDL_KEYUP:
            stage.keyUp(keyCodeOf(e.key.keysym.sym));
            break;
        default:
            break;
        }
    }
    return signals;
}

void SdlWindow::swap()
{
    SDL_GL_SwapWindow(impl_->window);
}

} // namespace vesk::engine
