#pragma once
// The pack commands of vesk-content: "pack OUTDIR RESDIR" writes, for the resource trees that
// "build" made (RESDIR/versions.json and RESDIR/<id>/), the full pack of the latest version and
// one diff per earlier version; "pack-list FILE" prints a pack's header and entries through the
// shared reader.

#include <optional>
#include <ostream>
#include <span>

namespace vesk::content {

// The exit code when args (without the program name) name one of these commands, else nullopt.
[[nodiscard]] std::optional<int> runPackCommand(std::span<char* const> args, std::ostream& out,
                                                std::ostream& errors);

} // namespace vesk::content
