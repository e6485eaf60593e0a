// Fuzz target: the RQZ header read of the timeline's texture sources, over a file of the input's
// bytes; a short file may only raise the end-of-file error.

#include "vesk/common/timeline/TimelineFileUtil.hpp"

#include "engine/app/Error.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                              ("vesk-rqz-header-fuzz-" + std::to_string(::getpid()) + ".rqz");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        const auto header = vesk::common::TimelineFileUtil::getRQZSize(file);
        if (size < 12 || header.size.x < 0 || header.size.x > 65535 || header.size.y < 0 ||
            header.size.y > 65535) {
            std::abort();
        }
    } catch (const vesk::engine::Error& e) {
        if (size >= 12) {
            std::abort();
        }
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return 0;
}
