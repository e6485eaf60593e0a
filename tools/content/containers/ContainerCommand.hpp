#pragma once
// The single-file converters of vesk-content, through the client's container readers and writers:
// "z-pack IN OUT", "z-unpack IN OUT", "rqz-encode PNG OUT [--scale S]" and "rqz-decode RQZ PNG"
// (which prints width, height and scale).

#include <optional>
#include <ostream>
#include <span>

namespace vesk::content {

// The exit code when args (without the program name) name one of these commands, else nullopt.
[[nodiscard]] std::optional<int> runContainerCommand(std::span<char* const> args, std::ostream& out,
                                                     std::ostream& errors);

} // namespace vesk::content
