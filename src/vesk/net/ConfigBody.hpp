#pragma once
// The configuration file's body: a little-endian xxHash32 (seed 0) of the rest, then the XML
// compressed with LZMA in the stand-alone layout. Shared by the client, the devserver and the
// content tool.

#include "engine/app/Error.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vesk::net {

class ConfigBodyError : public engine::Error {
public:
    using engine::Error::Error;
};

struct ConfigBody {
    // The largest XML a body may declare or decode to.
    static constexpr std::size_t MAX_XML_SIZE = 4u * 1024u * 1024u;

    [[nodiscard]] static std::vector<std::uint8_t> pack(const std::string& xml);
    // True when the first four bytes are the xxHash32 of the rest.
    [[nodiscard]] static bool checksumMatches(std::span<const std::uint8_t> body);
    // The XML text of the LZMA part (the bytes after the checksum); throws ConfigBodyError when the
    // stream is broken, declares or yields more than MAX_XML_SIZE.
    [[nodiscard]] static std::string decompress(std::span<const std::uint8_t> lzma);
    [[nodiscard]] static std::uint32_t xxhash32(std::span<const std::uint8_t> bytes);
};

} // namespace vesk::net
