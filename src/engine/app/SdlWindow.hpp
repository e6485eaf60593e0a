#pragma once
// The SDL window with its GLES context, and the bridge from SDL input to the stage: mouse and
// finger events become touches in design units, keys become key events. Headless runs use
// SDL_VIDEODRIVER=offscreen (Mesa llvmpipe) and a hidden window; the GL path is the same.

#include <functional>
#include <memory>
#include <optional>
#include <string>

union SDL_Event;

namespace vesk::engine {

class Stage;

class SdlWindow {
public:
    struct Options {
        std::string title = "Vesk";
        int width = 640;
        int height = 1136;
        bool headless = false;
        bool vsync = true;
    };

    // What the window reported besides input, for the application's lifecycle.
    struct Signals {
        bool quit = false;
        bool focusGained = false;
        bool focusLost = false;
    };

    // Creates the window and makes its GLES context (3.0, else 2.0) current. Throws Error on failure.
    explicit SdlWindow(const Options& options);
    SdlWindow(SdlWindow&& other) noexcept;
    SdlWindow& operator=(SdlWindow&& other) noexcept;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;
    ~SdlWindow();

    [[nodiscard]] int width() const;
    [[nodiscard]] int height() const;
    [[nodiscard]] int drawableWidth() const;
    [[nodiscard]] int drawableHeight() const;
    void setSize(int width, int height);
    [[nodiscard]] std::string rendererDescription() const;
    // The diagonal dots per inch of the window's display; none when the video driver does not say.
    [[nodiscard]] std::optional<float> displayDpi() const;

    // Drains SDL's event queue into the stage (touches, keys) and reports the rest. Every event is
    // first shown to `observe` (the application's lifecycle, the focused text input), when given;
    // an event it answers true for was taken and does not reach the stage.
    using Observer = std::function<bool(const SDL_Event&)>;
    Signals processEvents(Stage& stage, const Observer& observe = {});
    void swap();

    // For a process that ends right after this window goes: its GL context and window are then
    // left to the end of the process, which reclaims them at once, instead of being torn down.
    void keepUntilProcessEnds();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vesk::engine
