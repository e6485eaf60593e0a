// The vesk client.

#include "engine/app/Application.hpp"
#include "engine/app/Error.hpp"
#include "engine/app/FrameLoop.hpp"
#include "engine/app/LaunchOptions.hpp"
#include "engine/app/SdlSystem.hpp"
#include "engine/app/SdlWindow.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "vesk/sspjplayer/util/SpriteShot.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using namespace vesk::engine;

// Opens the window, runs the frame loop until quit (or for the asked frames) and saves the
// screenshot when asked.
void run(const LaunchOptions& options)
{
    SdlWindow window({.headless = options.headless});
    Application application({.dataDirectory = options.dataDirectory,
                             .applicationDirectory = options.applicationDirectory,
                             .clipboard = makeSdlClipboard(),
                             .urlOpener = makeSdlUrlOpener(),
                             .screenSaver = makeSdlScreenSaver()});
    application.createDirectories();
    FrameLoop loop;
    loop.setUncaughtErrorHandler(application.uncaughtErrorSink());
    application.setExitHandler([&loop] { loop.quit(); });

    auto renderer = std::make_unique<Renderer>();
    auto stage = std::make_shared<Stage>();
    const auto input = loop.addFrameHook([&] {
        window.processEvents(*stage,
                             [&application](const SDL_Event& e) { applySdlLifecycleEvent(application, e); });
    });
    const auto draw = loop.addFrameListener([&](double seconds) {
        stage->advanceTime(seconds);
        renderer->renderStage(*stage, window.drawableWidth(), window.drawableHeight());
        window.swap();
    });
    application.invoke({std::filesystem::current_path(), options.arguments});

    if (options.frames) {
        loop.runFrames(*options.frames);
    } else {
        RealTimePacer pacer;
        loop.run(pacer);
    }
    if (!options.screenshot.empty()) {
        PngFile::write(options.screenshot, renderer->snapshotStage(*stage));
    }
    if (!application.exiting()) {
        application.exit();
    }
    stage->dispose();
    renderer.reset();
}

} // namespace

int main(int argc, char** argv)
{
    if (const auto code = vesk::sspjplayer::SpriteShot::run(argc, argv)) return *code;
    LaunchOptions options;
    try {
        options = LaunchOptions::parse(argc, argv);
    } catch (const Error& e) {
        std::fprintf(stderr, "vesk: %s\n%s", e.what(), LaunchOptions::usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(LaunchOptions::usage().c_str(), stdout);
        return 0;
    }
    try {
        run(options);
    } catch (const Error& e) {
        std::fprintf(stderr, "vesk: %s\n", e.what());
        return 1;
    }
    return 0;
}
