#pragma once
// The extension's synchronous helpers ("syncFunc"), behind an interface so tests can script them.

#include "native/common/Bytes.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vesk::native {

class ISyncFuncContext {
public:
    virtual ~ISyncFuncContext() = default;

    // Sets the base of relative native paths.
    virtual void setDocumentPath(const std::string& path) = 0;
    // Decompresses the LZ4 block from position to the end in place. On 0 the buffer holds exactly
    // the plain bytes from index 0; on any other result it is left empty. max 0 means "unknown size".
    [[nodiscard]] virtual int lz4uncompressSync(Bytes& data, std::size_t position, std::uint32_t max) = 0;
    // xxHash32 (seed 0) of the bytes from position to the end.
    [[nodiscard]] virtual std::uint32_t xxhash32Sync(std::span<const std::uint8_t> data,
                                                     std::size_t position) = 0;
};

} // namespace vesk::native
