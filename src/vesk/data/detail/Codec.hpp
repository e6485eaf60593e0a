#pragma once
// Shared pieces of the schema-driven codec: reading and writing one typed object.

#include "vesk/data/ClassInfo.hpp"

namespace vesk::data::detail {

// Reads an object after its marker; expected null accepts any registered class.
[[nodiscard]] std::shared_ptr<Message> readObjectBody(engine::amf::Reader& reader, const ClassInfo* expected);
void writeObject(engine::amf::Writer& writer, const Message& message, const ClassInfo& info);

template <class T>
const ClassInfo& classInfo();

} // namespace vesk::data::detail
