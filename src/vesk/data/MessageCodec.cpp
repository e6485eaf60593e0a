/*
 * Turns AMF bodies into protocol objects and back, driven by the ClassInfo tables. Reading picks
 * the class by the alias in the stream, creates an empty message and fills it in the order the
 * stream's traits give, which may differ from the table's. Names the table lacks are skipped, and
 * members the stream lacks keep what the new object had. Writing follows the table's order. Both
 * directions work on a Reader or Writer that carries state across nested objects.
 */
#include "vesk/data/MessageCodec.hpp"

#include "vesk/data/RegisterClass.hpp"
#include "vesk/data/detail/Codec.hpp"

#include "engine/amf/DecodeError.hpp"
#include "engine/amf/Reader.hpp"
#include "engine/amf/Writer.hpp"

namespace vesk::data {
namespace detail {
namespace {

using engine::amf::Reader;

// Stores for each sealed name the index of the matching member, or -1 for none. With members a and
// b, the names b, x, a give 1, -1, 0.
void mapSealedNames(Reader::TraitsInfo& traits, const ClassInfo& info)
{
    traits.cache.assign(traits.sealedNames.size(), -1);
    for (std::size_t i = 0; i < traits.sealedNames.size(); ++i) {
        for (std::size_t j = 0; j < info.members.size(); ++j) {
            if (info.members[j].name == traits.sealedNames[i]) {
                traits.cache[i] = static_cast<std::int16_t>(j);
            }
        }
    }
    traits.cacheKey = &info;
}

const MemberInfo* memberNamed(const ClassInfo& info, std::string_view name)
{
    for (const auto& member : info.members) {
        if (member.name == name) {
            return &member;
        }
    }
    return nullptr;
}

void readMembers(Reader& reader, const Reader::Head& head, Message& target, const ClassInfo& info)
{
    const Reader::DepthGuard guard(reader);
    Reader::TraitsInfo& traits = *head.traits;
    // Names are matched again only when the traits last served another class, so a run of equal
    // records pays for it once.
    if (traits.cacheKey != &info) {
        mapSealedNames(traits, info);
    }
    // Names the member being read, for the error text below.
    std::string_view current;
    try {
        for (std::size_t i = 0; i < traits.sealedNames.size(); ++i) {
            current = traits.sealedNames[i];
            const int index = traits.cache[i];
            if (index < 0) {
                // An unknown value must still be consumed, or the next member would be read from
                // the wrong place.
                reader.skipValue();
            } else {
                info.members[static_cast<std::size_t>(index)].read(reader, target);
            }
        }
        if (traits.dynamic) {
            current = {};
            while (const auto key = reader.readDynamicKey()) {
                current = *key;
                // Dynamic keys come with each object rather than with the traits, so they are
                // looked up by name every time.
                const MemberInfo* member = memberNamed(info, *key);
                if (member == nullptr) {
                    reader.skipValue();
                } else {
                    member->read(reader, target);
                }
                // Cleared so that a failure reading the next key isn't blamed on the member just
                // finished.
                current = {};
            }
        }
    } catch (const engine::amf::DecodeError& error) {
        // Each nesting level puts its own class and member in front, so an error deep inside shows
        // the path from the outermost object.
        throw engine::amf::DecodeError(std::string(info.name) + (current.empty() ? "" : ".") +
                                       std::string(current) + ": " + error.what());
    }
}

} // namespace

std::shared_ptr<Message> readObjectBody(Reader& reader, const ClassInfo* expected)
{
    const Reader::Head head = reader.readObjectHead();
    if (head.reference) {
        if (expected != nullptr) {
            // A hit returns the object already decoded, not a copy, so both places share one
            // message.
            if (auto shared = reader.sharedAt(head.slot, expected)) {
                return std::const_pointer_cast<Message>(std::static_pointer_cast<const Message>(shared));
            }
        }
        // Otherwise the referenced object is decoded again from its marker on, which yields a
        // separate message.
        const Reader::Replay replay(reader, head.slot);
        if (reader.readMarker() != engine::amf::Marker::Object) {
            reader.fail("reference to a non-object where an object was expected");
        }
        return readObjectBody(reader, expected);
    }
    const std::string_view alias = head.traits->className;
    // Traits read before keep the class they were mapped to.
    const ClassInfo* info = head.traits->cacheKey != nullptr
                                ? static_cast<const ClassInfo*>(head.traits->cacheKey)
                                : RegisterClass::byAlias(alias);
    if (info == nullptr) {
        reader.fail(alias.empty() ? std::string("anonymous object where a typed object was expected")
                                  : "unknown class alias \"" + std::string(alias) + "\"");
    }
    // A null expected class accepts any registered one, as readMessage needs for a body of unknown
    // type.
    if (expected != nullptr && info != expected) {
        reader.fail("class \"" + std::string(alias) + "\" where \"" + std::string(expected->alias) +
                    "\" was expected");
    }
    std::shared_ptr<Message> message = info->create();
    readMembers(reader, head, *message, *info);
    // Shared only once its members are read, so a half-filled message is never registered; info is
    // the key that the lookup above compares with the expected class.
    reader.shareSlot(head.slot, message, info);
    reader.closeSlot(head.slot);
    return message;
}

void writeObject(engine::amf::Writer& writer, const Message& message, const ClassInfo& info)
{
    writer.beginObject(&info, info.alias, info.memberNames);
    // Values carry no names of their own, so they must follow in exactly the order of memberNames.
    for (const auto& member : info.members) {
        member.write(writer, message);
    }
}

} // namespace detail

std::shared_ptr<Message> readMessage(engine::amf::Reader& reader)
{
    if (reader.readMarker() != engine::amf::Marker::Object) {
        reader.fail("message body that is not an object");
    }
    return detail::readObjectBody(reader, nullptr);
}

std::shared_ptr<Message> decodeMessage(std::span<const std::uint8_t> body)
{
    engine::amf::Reader reader(body);
    std::shared_ptr<Message> message = readMessage(reader);
    // Bytes left after the message make the whole body invalid.
    reader.expectEnd();
    return message;
}

void writeMessage(engine::amf::Writer& writer, const Message& message)
{
    const ClassInfo* info = RegisterClass::byCmd(message.cmd());
    detail::writeObject(writer, message, *info);
}

// Taking the writer and buffer from the caller lets both be reused from one message to the next.
void encodeMessage(const Message& message, engine::amf::Writer& writer, std::vector<std::uint8_t>& out)
{
    writer.start(out);
    writeMessage(writer, message);
}

std::vector<std::uint8_t> encodeMessage(const Message& message)
{
    std::vector<std::uint8_t> out;
    engine::amf::Writer writer;
    encodeMessage(message, writer, out);
    return out;
}

} // namespace vesk::data
