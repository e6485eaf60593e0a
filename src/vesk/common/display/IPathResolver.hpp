#pragma once
// Maps a file name as written in a sprite-animation project or a scenario to the path to load.

#include <optional>
#include <string>

namespace vesk::common {

class IPathResolver {
public:
    virtual ~IPathResolver() = default;
    // The path or URL to load, or none when this resolver does not handle the name.
    [[nodiscard]] virtual std::optional<std::string> resolvePath(const std::string& path) const = 0;
};

} // namespace vesk::common
