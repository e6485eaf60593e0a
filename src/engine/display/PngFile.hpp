#pragma once
// Reads and writes RGBA PNG files (for snapshots and golden images).

#include "engine/app/Error.hpp"
#include "engine/display/Pixels.hpp"

#include <filesystem>

namespace vesk::engine {

class PngError : public Error {
public:
    using Error::Error;
};

class PngFile {
public:
    // Throws PngError when the file cannot be written.
    static void write(const std::filesystem::path& path, const Pixels& pixels);
    // Any PNG, converted to 8-bit RGBA. Throws PngError for a missing or malformed file.
    [[nodiscard]] static Pixels read(const std::filesystem::path& path);
};

} // namespace vesk::engine
