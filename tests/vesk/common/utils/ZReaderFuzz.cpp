// Fuzz target: the script-side "z" reader; a malformed file may only raise its format error.

#include "vesk/common/utils/NativeFileUtil.hpp"

#include "engine/app/Error.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string url = "fuzz.xmlz";
    try {
        const std::string text = vesk::common::NativeFileUtil::readZ(std::span(data, size), url);
        // A file that reads holds a tag-01 header whose size bits are the text's length.
        if (size < 4 || (data[3] & 0xC0) != 0x40) {
            std::abort();
        }
        const std::uint32_t plain = std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 |
                                    std::uint32_t{data[2]} << 16 | std::uint32_t{data[3] & 0x3Fu} << 24;
        if (text.size() != plain) {
            std::abort();
        }
    } catch (const vesk::engine::Error& e) {
        if (std::string(e.what()) != "Invalid file format: " + url) {
            std::abort();
        }
    }
    return 0;
}
