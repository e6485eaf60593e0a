// The vesk client.

#include "engine/app/Error.hpp"
#include "engine/app/SdlWindow.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Developer options: `vesk --headless --frames N --screenshot FILE`.
struct Options {
    bool headless = false;
    std::optional<long> frames;
    std::string screenshot;
};

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames" && hasValue) {
            long n = 0;
            const std::string_view value = argv[++i];
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc() || end != value.data() + value.size() || n < 0) {
                std::fprintf(stderr, "vesk: --frames needs a whole number, not \"%s\"\n", argv[i]);
                return std::nullopt;
            }
            options.frames = n;
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else {
            std::fprintf(
                stderr,
                "vesk: unknown option \"%s\"\nusage: vesk [--headless] [--frames N] [--screenshot FILE]\n",
                argv[i]);
            return std::nullopt;
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv);
    if (!options) {
        return 2;
    }
    try {
        vesk::engine::SdlWindow window({.headless = options->headless});
        auto renderer = std::make_unique<vesk::engine::Renderer>();
        auto stage = std::make_shared<vesk::engine::Stage>();
        constexpr double FRAME_SECONDS = 1.0 / 60;
        for (long frame = 0; !options->frames || frame < *options->frames; ++frame) {
            if (window.processEvents(*stage).quit) {
                break;
            }
            stage->advanceTime(FRAME_SECONDS);
            renderer->renderStage(*stage, window.drawableWidth(), window.drawableHeight());
            window.swap();
        }
        if (!options->screenshot.empty()) {
            vesk::engine::PngFile::write(options->screenshot, renderer->snapshotStage(*stage));
        }
        stage->dispose();
        renderer.reset();
    } catch (const vesk::engine::Error& e) {
        std::fprintf(stderr, "vesk: %s\n", e.what());
        return 1;
    }
    return 0;
}
