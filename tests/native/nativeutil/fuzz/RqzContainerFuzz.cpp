// Fuzz target: the RQZ texture container reader.

#include "native/nativeutil/RqzContainer.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vesk::native::BgraImage image;
    (void)vesk::native::RqzContainer::read(std::span<const std::uint8_t>(data, size), image);
    return 0;
}
