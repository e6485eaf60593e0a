#pragma once
// Writes a whole file so that a crash mid-write loses nothing: the bytes go to a temporary file in
// the same directory, are flushed to disk, and the temporary file is renamed over the target.

#include <filesystem>
#include <string_view>

namespace vesk::engine {

class AtomicFile {
public:
    AtomicFile() = delete;

    // Owner read and write only, for files that hold player data.
    static constexpr auto kOwnerOnly =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

    // Throws Error with the failing step and the system's reason; the target is then unchanged.
    static void write(const std::filesystem::path& path, std::string_view bytes,
                      std::filesystem::perms mode = kOwnerOnly);
};

} // namespace vesk::engine
