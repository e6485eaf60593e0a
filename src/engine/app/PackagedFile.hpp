#pragma once
// Reads one file of the packaged tree whole, at once, as the start-up does before anything runs.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace vesk::engine {

class PackagedFile {
public:
    // Larger files are refused.
    static constexpr std::size_t MAX_BYTES = std::size_t{64} << 20;

    // The bytes of `relative` under `root`; nothing when it is missing, unreadable, too large, or
    // named by an absolute path or one that climbs out with "..".
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> read(const std::filesystem::path& root,
                                                                       std::string_view relative);
};

} // namespace vesk::engine
