/*
 * Runs the build when the first argument is "build" and turns its outcome into an exit status: 2
 * for a wrong argument count, 1 for a failure whose reason goes to the error stream.
 */
#include "content/build/BuildCommand.hpp"

#include "content/build/ContentBuilder.hpp"

#include <exception>
#include <string_view>

namespace vesk::content {

std::optional<int> runBuildCommand(std::span<char* const> args, std::ostream& errors)
{
    if (args.empty() || std::string_view(args[0]) != "build") {
        return std::nullopt;
    }
    if (args.size() != 3) {
        errors << "usage: vesk-content build CONTENT-DIR OUT-DIR\n";
        return 2;
    }
    // Constructing the builder opens the fonts and can throw too.
    try {
        ContentBuilder().write(args[1], args[2]);
    } catch (const std::exception& e) {
        errors << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace vesk::content
