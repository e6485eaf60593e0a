#pragma once
// Whole-file reads and atomic, owner-only whole-file writes for the platform's small files.

#include <optional>
#include <string>

namespace vesk::native {

class AtomicFile {
public:
    AtomicFile() = delete;

    // The file's bytes, or nothing when it cannot be read.
    [[nodiscard]] static std::optional<std::string> read(const std::string& path);
    // Writes path + ".tmp" with mode 0600, flushes it, renames it over path and flushes the
    // directory. False (and path untouched) when any step fails.
    [[nodiscard]] static bool write(const std::string& path, const std::string& content);
};

} // namespace vesk::native
