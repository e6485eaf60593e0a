#pragma once
// What the registry knows of one protocol class: number, names, kind and member codecs.

#include "vesk/data/Message.hpp"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace vesk::engine::amf {
class Reader;
class Writer;
} // namespace vesk::engine::amf

namespace vesk::data {

enum class ClassKind { Request, Reply, ErrorReply, Record };

struct MemberInfo {
    std::string_view name;
    void (*read)(engine::amf::Reader& reader, Message& target);
    void (*write)(engine::amf::Writer& writer, const Message& source);
};

struct ClassInfo {
    int cmd = 0;
    std::string_view name;
    std::string_view alias;
    ClassKind kind = ClassKind::Record;
    // A request the client registers but never sends; the server still answers it.
    bool neverSent = false;
    std::span<const MemberInfo> members;
    std::vector<std::string_view> memberNames;
    std::shared_ptr<Message> (*create)() = nullptr;
};

} // namespace vesk::data
