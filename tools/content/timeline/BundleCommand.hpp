#pragma once
// The "bundle DESCRIPTION OUTDIR" command of vesk-content: writes a timeline bundle and its
// atlas pictures from a bundle description.

#include <optional>
#include <ostream>
#include <span>

namespace vesk::content {

// The exit code when args (without the program name) name this command, else nullopt.
[[nodiscard]] std::optional<int> runBundleCommand(std::span<char* const> args, std::ostream& errors);

} // namespace vesk::content
