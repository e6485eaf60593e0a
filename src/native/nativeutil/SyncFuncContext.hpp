/*
 * Declares helpers that hand their results straight back to the caller. Decompression and hashing
 * keep no state between calls.
 */
#pragma once
// The real synchronous helpers: document path, in-place LZ4 decompression, xxHash32.

#include "native/nativeutil/DocumentPath.hpp"
#include "native/nativeutil/ISyncFuncContext.hpp"

#include <memory>

namespace vesk::native {

class SyncFuncContext final : public ISyncFuncContext {
public:
    static constexpr std::uint32_t kXxhashSeed = 0;

    explicit SyncFuncContext(std::shared_ptr<DocumentPath> documents);

    void setDocumentPath(const std::string& path) override;
    [[nodiscard]] int lz4uncompressSync(Bytes& data, std::size_t position, std::uint32_t max) override;
    [[nodiscard]] std::uint32_t xxhash32Sync(std::span<const std::uint8_t> data,
                                             std::size_t position) override;

private:
    // Held jointly with the loader contexts of the same extension, so setDocumentPath changes the
    // object they were given too.
    std::shared_ptr<DocumentPath> documents_;
};

} // namespace vesk::native
