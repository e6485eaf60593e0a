#pragma once
// "vesk-content config-pack XML OUT" writes a configuration body; "config-unpack FILE" checks one
// and prints its XML. Both use the codec the client and the devserver use.

#include <optional>
#include <ostream>
#include <span>

namespace vesk::content {

// Nothing when the arguments name another command; otherwise the exit status.
[[nodiscard]] std::optional<int> runConfigCommand(std::span<char*> args, std::ostream& out,
                                                  std::ostream& err);

} // namespace vesk::content
