/*
 * Runs the helpers directly on the calling thread. Decompression goes through a separate buffer
 * that replaces the caller's bytes only once it has succeeded, and a failure clears them. The path
 * goes to an object shared with other holders.
 */
#include "native/nativeutil/SyncFuncContext.hpp"

#include "native/nativeutil/ZContainer.hpp"

#include <lz4.h>
#include <xxhash.h>

#include <algorithm>

namespace vesk::native {

SyncFuncContext::SyncFuncContext(std::shared_ptr<DocumentPath> documents) : documents_(std::move(documents))
{
}

void SyncFuncContext::setDocumentPath(const std::string& path)
{
    documents_->set(path);
}

int SyncFuncContext::lz4uncompressSync(Bytes& data, std::size_t position, std::uint32_t max)
{
    // A position past the end is clamped and gives an empty block, as subspan must not start
    // beyond the data.
    const auto block = std::span<const std::uint8_t>(data).subspan(std::min(position, data.size()));
    Bytes plain;
    NativeError result = NativeError::None;
    if (max != 0) {
        // Here max is the exact plain size: a block that yields fewer bytes fails with
        // ZSizeMismatch.
        result = ZContainer::decodeBlock(block, max, plain);
    } else if (!block.empty() && block.size() <= ZContainer::kMaxPlainSize) {
        // Without a size, decode into the largest the block could hold and keep what came out.
        plain.resize(ZContainer::plainSizeCap(block.size()));
        const int produced = LZ4_decompress_safe(
            reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(plain.data()),
            static_cast<int>(block.size()), static_cast<int>(plain.size()));
        result = produced < 0 ? NativeError::ZCorrupt : NativeError::None;
        plain.resize(static_cast<std::size_t>(std::max(produced, 0)));
    } else {
        result = NativeError::ZCorrupt;
    }
    if (result != NativeError::None) {
        data.clear();
        return toInt(result);
    }
    // block is a view into data, so data may be replaced only now that decoding is over.
    data = std::move(plain);
    return 0;
}

std::uint32_t SyncFuncContext::xxhash32Sync(std::span<const std::uint8_t> data, std::size_t position)
{
    const auto rest = data.subspan(std::min(position, data.size()));
    return XXH32(rest.data(), rest.size(), kXxhashSeed);
}

} // namespace vesk::native
