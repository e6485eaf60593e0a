// Fuzz target: any bytes as a bitmap font description either parse or raise Error.
#include "engine/app/Error.hpp"
#include "engine/display/text/BitmapFont.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const auto font = vesk::engine::BitmapFont::parse(
            std::string_view(reinterpret_cast<const char*>(data), size), 256, 256);
        static_cast<void>(font.find(U'0'));
    } catch (const vesk::engine::Error&) {
    }
    return 0;
}
