/*
 * Takes the scale and pixel size from the first 12 bytes of an RQZ file, so a texture's dimensions
 * are known without reading the rest.
 */
#include "vesk/common/timeline/TimelineFileUtil.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/app/Error.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace vesk::common {

RqzSize TimelineFileUtil::getRQZSize(const std::filesystem::path& file)
{
    std::error_code error;
    // The error_code overload makes a failed status query count as "not a file" instead of
    // throwing a filesystem_error.
    if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
        throw engine::ArgumentError("Argument is not a file: '" + file.string() + "'");
    }
    std::ifstream in(file, std::ios::binary);
    std::array<std::uint8_t, 12> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    if (in.gcount() != static_cast<std::streamsize>(header.size())) {
        throw engine::Error("Error #2030: End of file was encountered.");
    }
    // Assembled byte by byte, lowest first, whatever the host's byte order: 00 00 00 40 gives
    // 0x40000000, the float 2.0.
    const std::uint32_t scaleBits = std::uint32_t{header[4]} | (std::uint32_t{header[5]} << 8U) |
                                    (std::uint32_t{header[6]} << 16U) | (std::uint32_t{header[7]} << 24U);
    const auto width = static_cast<float>(header[8] | (header[9] << 8U));
    const auto height = static_cast<float>(header[10] | (header[11] << 8U));
    return {{width, height}, static_cast<double>(std::bit_cast<float>(scaleBits))};
}

} // namespace vesk::common
