// The vesk client.

#include "vesk/Client.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/sspjplayer/util/SpriteShot.hpp"

#include "engine/app/Error.hpp"
#include "engine/app/LaunchOptions.hpp"
#include "engine/app/SdlSystem.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/sound/MixerBackend.hpp"

#include "vesk/BuildSettings.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define VESK_CHECKS_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VESK_CHECKS_LEAKS 1
#endif
#endif
#ifdef VESK_CHECKS_LEAKS
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace vesk::engine;

// "WxH" of VESK_MOBILE_EMULATION: the full screen of the emulated phone.
std::optional<std::pair<int, int>> mobileEmulation()
{
    const char* text = std::getenv("VESK_MOBILE_EMULATION");
    int width = 0;
    int height = 0;
    if (text == nullptr || std::sscanf(text, "%dx%d", &width, &height) != 2 || width < 1 || height < 1) {
        return std::nullopt;
    }
    return std::pair{width, height};
}

// The client's launch options and the developer aids that the command line also runs.
std::string usage()
{
    return LaunchOptions::usage() + vesk::sspjplayer::SpriteShot::usage();
}

// Opens the window, runs the start-up and the frame loop until quit (or for the asked frames) and
// saves the screenshot when asked.
int run(const LaunchOptions& options)
{
    const auto emulation = mobileEmulation();
    vesk::Client::Options wiring;
    wiring.window = {.width = emulation ? emulation->first : 640,
                     .height = emulation ? emulation->second : 1136,
                     .headless = options.headless};
    wiring.mobileEmulation = emulation.has_value();
    wiring.application = {.version = vesk::Vesk::appVersion(),
                          .dataDirectory = options.dataDirectory,
                          .applicationDirectory = options.applicationDirectory,
                          .clipboard = makeSdlClipboard(),
                          .urlOpener = makeSdlUrlOpener(),
                          .screenSaver = makeSdlScreenSaver()};
    try {
        wiring.sound = std::make_shared<MixerBackend>();
    } catch (const Error& e) {
        std::fprintf(stderr, "vesk: no sound: %s\n", e.what());
    }
    wiring.trackingId = std::string(vesk::build::ANALYTICS_TRACKING_ID);
    vesk::Client client(std::move(wiring));
    client.invoke(options.arguments);

    auto& loop = client.loop();
    RealTimePacer pacer;
    if (options.frames) {
        // In real time, so that the network and the loaders move on between the frames.
        pacer.start();
        for (std::uint64_t frame = 0; frame < *options.frames && !loop.quitRequested(); ++frame) {
            loop.step();
            pacer.waitForNextFrame(loop.frameSeconds());
        }
    } else {
        loop.run(pacer);
    }
    if (!options.screenshot.empty()) {
        PngFile::write(options.screenshot, client.renderer().snapshotStage(*client.stage()));
    }
    if (!client.application().exiting()) {
        client.application().exit();
    }
#ifndef VESK_CHECKS_LEAKS
    // The process ends right after the client's teardown (see endProcess); a sanitizer build
    // tears the GL driver's state down, so that its leak check sees a normal end.
    client.window().keepUntilProcessEnds();
#endif
    return client.application().exitCode();
}

// Ends the process once the client is gone: its teardown has saved what it keeps (by atomic
// replacement) and stopped what it started. What is left are process-wide parts, the native
// bridge's workers, the window with its GL context and the GL driver, whose destructors only stop
// threads and free memory, which ending the process does at once; an unpack cut short leaves only
// staging that the next run removes, as after a crash. A sanitizer build checks for leaks first, as a normal
// exit would.
[[noreturn]] void endProcess(int code)
{
    std::fflush(nullptr);
#ifdef VESK_CHECKS_LEAKS
    __lsan_do_leak_check();
#endif
    std::_Exit(code);
}

} // namespace

int main(int argc, char** argv)
{
    if (const auto code = vesk::sspjplayer::SpriteShot::run(argc, argv)) {
        return *code;
    }
    LaunchOptions options;
    try {
        options = LaunchOptions::parse(argc, argv);
    } catch (const Error& e) {
        std::fprintf(stderr, "vesk: %s\n%s", e.what(), usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    try {
        endProcess(run(options));
    } catch (const Error& e) {
        std::fprintf(stderr, "vesk: %s\n", e.what());
        return 1;
    }
}
