#pragma once
// Joins a name from outside (server, pack, download) under a base directory, refusing any name
// that could leave it: absolute names, schemes, "..", empty or "." segments, backslashes, NUL,
// and names or segments longer than a file system takes. A file that names others relative to
// its own folder joins them with joinWithin, where "." and ".." may move inside the base.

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
    // base + "/" + the name resolved lexically against dir, a safe folder below base ("" for base
    // itself): "." segments are dropped and ".." goes one folder up. Nothing when the result would
    // leave base or name no file below it, or when dir or name breaks another rule of isSafeName.
    [[nodiscard]] static std::optional<std::string> joinWithin(std::string_view base, std::string_view dir,
                                                               std::string_view name);
};

} // namespace vesk::native
