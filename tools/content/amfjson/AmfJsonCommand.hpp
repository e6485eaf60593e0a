#pragma once
// The "json2amf IN OUT" and "amf2json IN OUT" commands of vesk-content.

#include <optional>
#include <ostream>
#include <span>

namespace vesk::content {

// The exit code when args (without the program name) name one of these commands, else nullopt.
[[nodiscard]] std::optional<int> runAmfJsonCommand(std::span<char* const> args, std::ostream& errors);

} // namespace vesk::content
