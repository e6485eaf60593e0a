// Fuzz target: the "z" container reader, as a whole file and as a bare block of guessed size.

#include "native/nativeutil/ZContainer.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    vesk::native::Bytes out;
    (void)vesk::native::ZContainer::read(input, out);
    if (size > 2) {
        (void)vesk::native::ZContainer::decodeBlock(input.subspan(2), std::size_t{data[0]} * data[1], out);
    }
    return 0;
}
