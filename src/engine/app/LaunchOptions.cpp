/*
 * Walks argv once from left to right and fills a LaunchOptions, each later use of an option
 * overwriting the earlier one. Options with values pull theirs through a lambda that can advance
 * the loop index, and parseFrames checks the frame count. A fault ends the walk with an Error, so
 * no partly filled options come back.
 */
#include "engine/app/LaunchOptions.hpp"

#include "engine/app/Error.hpp"

#include <charconv>
#include <string_view>

namespace vesk::engine {
namespace {

std::uint64_t parseFrames(std::string_view text)
{
    std::uint64_t value = 0;
    // from_chars skips no spaces and accepts no plus sign, so the whole text must be digits: "60"
    // gives 60, while "60x" stops before the end and is refused, as are "0" and an overflow.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0) {
        throw Error("--frames needs a positive whole number, not \"" + std::string(text) + "\"");
    }
    return value;
}

} // namespace

LaunchOptions LaunchOptions::parse(int argc, const char* const* argv)
{
    LaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // "--name value" or "--name=value".
        const auto equals = arg.find('=');
        const auto name = arg.substr(0, equals);
        // Call this once per option, because the separate form moves i. "--frames=60" splits at
        // the first '=' into "--frames" and "60" and leaves i alone; "--frames 60" takes the next
        // argument and steps past it, even if it starts with "--".
        const auto value = [&]() -> std::string {
            if (equals != std::string_view::npos) {
                return std::string(arg.substr(equals + 1));
            }
            if (i + 1 >= argc) {
                throw Error(std::string(name) + " needs a value");
            }
            return argv[++i];
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (name == "--frames") {
            options.frames = parseFrames(value());
        } else if (name == "--screenshot") {
            options.screenshot = value();
        } else if (name == "--data-dir") {
            options.dataDirectory = value();
        } else if (name == "--app-dir") {
            options.applicationDirectory = value();
        } else if (arg.starts_with("--")) {
            throw Error("Unknown option: " + std::string(name));
        } else {
            options.arguments.emplace_back(arg);
        }
    }
    return options;
}

std::string LaunchOptions::usage()
{
    return "usage: vesk [--headless] [--frames N] [--screenshot FILE] [--data-dir DIR] [--app-dir DIR]\n"
           "  --headless         run without a window (SDL_VIDEODRIVER=offscreen)\n"
           "  --frames N         quit after N frames\n"
           "  --screenshot FILE  save the stage as a PNG when quitting\n"
           "  --data-dir DIR     keep documents and app storage in DIR instead of the user's data folder\n"
           "  --app-dir DIR      read the packaged files from DIR\n";
}

} // namespace vesk::engine
