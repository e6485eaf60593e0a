/*
 * Packs XML into the checksummed LZMA body and reverses the two steps separately:
 * checksumMatches() takes the whole body, decompress() the part after its first four bytes. Both
 * directions run liblzma in a single call over a buffer sized beforehand, so a stream that does
 * not end within that buffer is an error.
 */
#include "vesk/net/ConfigBody.hpp"

#include <lzma.h>
#include <xxhash.h>

namespace vesk::net {
namespace {

constexpr std::size_t HEADER_SIZE = 13; // 5 property bytes, 8-byte little-endian size

// Reads the size from its highest byte down: bytes 00 10 followed by six zeros give 0x1000, or
// 4096. The caller must have checked that the header is complete.
std::uint64_t declaredSize(std::span<const std::uint8_t> lzma)
{
    std::uint64_t size = 0;
    for (int i = 7; i >= 0; --i) {
        size = (size << 8) | lzma[5 + static_cast<std::size_t>(i)];
    }
    return size;
}

// Frees the coder's memory on every exit, including the throws. Copying is deleted because two
// owners would end the same stream twice.
struct LzmaStream {
    lzma_stream stream = LZMA_STREAM_INIT;
    LzmaStream(const LzmaStream&) = delete;
    LzmaStream& operator=(const LzmaStream&) = delete;
    LzmaStream() = default;
    ~LzmaStream() { lzma_end(&stream); }
};

} // namespace

std::uint32_t ConfigBody::xxhash32(std::span<const std::uint8_t> bytes)
{
    return XXH32(bytes.data(), bytes.size(), 0);
}

std::vector<std::uint8_t> ConfigBody::pack(const std::string& xml)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    LzmaStream lz;
    if (lzma_alone_encoder(&lz.stream, &options) != LZMA_OK) {
        throw ConfigBodyError("LZMA encoder failed to start");
    }
    // Four bytes are kept for the checksum. The slack of half the input plus 1024 leaves room for
    // the header and for text that hardly compresses; 1000 bytes of XML get a 2528-byte buffer.
    std::vector<std::uint8_t> out(4 + xml.size() + xml.size() / 2 + 1024);
    lz.stream.next_in = reinterpret_cast<const std::uint8_t*>(xml.data());
    lz.stream.avail_in = xml.size();
    lz.stream.next_out = out.data() + 4;
    lz.stream.avail_out = out.size() - 4;
    if (lzma_code(&lz.stream, LZMA_FINISH) != LZMA_STREAM_END) {
        throw ConfigBodyError("LZMA encoding failed");
    }
    out.resize(4 + lz.stream.total_out);
    // The stand-alone encoder writes an unknown size; record the real one.
    const std::uint64_t size = xml.size();
    for (int i = 0; i < 8; ++i) {
        out[4 + 5 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    // The hash covers the LZMA header too, so it must be taken after the size has been written
    // there.
    const auto hash = xxhash32(std::span(out).subspan(4));
    for (int i = 0; i < 4; ++i) {
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(hash >> (8 * i));
    }
    return out;
}

bool ConfigBody::checksumMatches(std::span<const std::uint8_t> body)
{
    if (body.size() < 4) {
        return false;
    }
    const std::uint32_t stored =
        static_cast<std::uint32_t>(body[0]) | static_cast<std::uint32_t>(body[1]) << 8 |
        static_cast<std::uint32_t>(body[2]) << 16 | static_cast<std::uint32_t>(body[3]) << 24;
    return stored == xxhash32(body.subspan(4));
}

std::string ConfigBody::decompress(std::span<const std::uint8_t> lzma)
{
    if (lzma.size() < HEADER_SIZE) {
        throw ConfigBodyError("LZMA data is shorter than its header");
    }
    const auto size = declaredSize(lzma);
    // Checked before the output is allocated, so a header cannot demand a huge buffer. All bits
    // set means the size is unknown; such a stream gets the full MAX_XML_SIZE buffer, which then
    // acts as its limit.
    if (size != UINT64_MAX && size > MAX_XML_SIZE) {
        throw ConfigBodyError("LZMA data declares more than 4 MiB");
    }
    LzmaStream lz;
    // The second argument limits the decoder's memory to 64 MiB; a stream whose dictionary needs
    // more fails in lzma_code().
    if (lzma_alone_decoder(&lz.stream, 64u * 1024u * 1024u) != LZMA_OK) {
        throw ConfigBodyError("LZMA decoder failed to start");
    }
    std::string out(size == UINT64_MAX ? MAX_XML_SIZE : static_cast<std::size_t>(size), '\0');
    lz.stream.next_in = lzma.data();
    lz.stream.avail_in = lzma.size();
    lz.stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    lz.stream.avail_out = out.size();
    const auto rc = lzma_code(&lz.stream, LZMA_FINISH);
    if (rc != LZMA_STREAM_END) {
        throw ConfigBodyError(rc == LZMA_BUF_ERROR ? "LZMA data is truncated or too large"
                                                   : "LZMA data is corrupt");
    }
    // Cuts off the unused tail, which matters when the size was unknown and the buffer is 4 MiB.
    out.resize(lz.stream.total_out);
    return out;
}

} // namespace vesk::net
