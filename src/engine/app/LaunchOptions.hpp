#pragma once
// The options of the vesk command line: where the data and packaged files are, and the headless
// developer run (a number of frames, then a screenshot).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vesk::engine {

struct LaunchOptions {
    bool headless = false;
    bool help = false;
    // Frames to run before quitting; none runs until the window closes.
    std::optional<std::uint64_t> frames;
    std::filesystem::path screenshot;
    // Overrides of the user's data folder and of the packaged-file directory; empty keeps the default.
    std::filesystem::path dataDirectory;
    std::filesystem::path applicationDirectory;
    // Everything that is not an option, for the application's invoke event.
    std::vector<std::string> arguments;

    // Throws Error naming the fault for an unknown option, a missing value or a bad frame count.
    [[nodiscard]] static LaunchOptions parse(int argc, const char* const* argv);
    [[nodiscard]] static std::string usage();
};

} // namespace vesk::engine
