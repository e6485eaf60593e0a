// Fuzz target: JPEG decoding to BGRA.

#include "native/nativeutil/JpegDecoder.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

// The decode result is dropped because refusing input is normal; a crash or sanitizer report is
// the failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vesk::native::BgraImage image;
    (void)vesk::native::JpegDecoder::decode(std::span<const std::uint8_t>(data, size), image);
    return 0;
}
