#pragma once
// `vesk-content build CONTENT OUT`: the packaged tree and the sample resource trees.

#include <optional>
#include <ostream>
#include <span>

namespace vesk::content {

// Empty when the arguments name another command; otherwise the exit status.
[[nodiscard]] std::optional<int> runBuildCommand(std::span<char* const> args, std::ostream& errors);

} // namespace vesk::content
