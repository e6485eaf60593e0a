#pragma once
// File helpers of the timeline runtime's texture sources: the size and scale an RQZ file's header
// announces, read without decoding.

#include "engine/display/Point.hpp"

#include <filesystem>

namespace vesk::common {

struct RqzSize {
    engine::Point size; // x = width, y = height, in pixels
    double scale = 1.0;
};

class TimelineFileUtil {
public:
    TimelineFileUtil() = delete;

    // Reads 12 bytes. Throws ArgumentError when the path is no file, and the end-of-file error
    // "Error #2030: End of file was encountered." for a shorter file.
    [[nodiscard]] static RqzSize getRQZSize(const std::filesystem::path& file);
};

} // namespace vesk::common
