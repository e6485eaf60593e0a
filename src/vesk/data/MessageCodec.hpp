#pragma once
// Protocol messages to and from AMF3: a body is one typed object of a registered class, members
// matched by name, unknown members skipped, unknown aliases refused with a DecodeError.

#include "vesk/data/Message.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vesk::engine::amf {
class Reader;
class Writer;
} // namespace vesk::engine::amf

namespace vesk::data {

// Decodes a whole body; bytes after the object are refused.
[[nodiscard]] std::shared_ptr<Message> decodeMessage(std::span<const std::uint8_t> body);
// Encodes into out (cleared) with a writer kept for reuse, so a warm encode allocates nothing.
void encodeMessage(const Message& message, engine::amf::Writer& writer, std::vector<std::uint8_t>& out);
[[nodiscard]] std::vector<std::uint8_t> encodeMessage(const Message& message);

// One typed object within a larger value.
[[nodiscard]] std::shared_ptr<Message> readMessage(engine::amf::Reader& reader);
void writeMessage(engine::amf::Writer& writer, const Message& message);

} // namespace vesk::data
