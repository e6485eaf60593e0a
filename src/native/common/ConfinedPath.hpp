#pragma once
// Joins a name from outside (server, pack, download) under a base directory, refusing any name
// that could leave it: absolute names, schemes, "..", empty or "." segments, backslashes, NUL,
// and names or segments longer than a file system takes.

#include <optional>
#include <string>
#include <string_view>

namespace vesk::native {

class ConfinedPath {
public:
    static constexpr std::size_t kMaxNameLength = 1024;
    static constexpr std::size_t kMaxSegmentLength = 255;

    ConfinedPath() = delete;

    // True when every "/"-separated segment of the name is a plain file or directory name.
    [[nodiscard]] static bool isSafeName(std::string_view name);
    // base + "/" + name, or nothing when the name is refused.
    [[nodiscard]] static std::optional<std::string> join(std::string_view base, std::string_view name);
};

} // namespace vesk::native
