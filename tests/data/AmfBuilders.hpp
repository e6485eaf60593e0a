/*
 * Turns hand-built values into AMF3 bytes for the codec tests to compare with or decode. Objects
 * are assembled first, nested as needed, and bytesOf writes the finished tree. Members keep the
 * order in which they are listed, so a byte comparison needs them in the order the codec writes.
 */
#pragma once
// Builds expected AMF3 bytes through the generic value writer, independent of the schema codec.

#include "engine/amf/Value.hpp"
#include "engine/amf/Writer.hpp"

#include <string>
#include <utility>
#include <vector>

namespace vesk::data::test {

using engine::amf::Value;

inline Value typedObject(const std::string& alias, std::vector<std::pair<std::string, Value>> members)
{
    engine::amf::Traits traits{alias, {}, false};
    engine::amf::Object object;
    for (auto& [name, value] : members) {
        // Name and value are appended together, because a sealed value is tied to its name only by
        // its index.
        traits.sealedNames.push_back(name);
        object.sealed.push_back(std::move(value));
    }
    object.traits = std::make_shared<const engine::amf::Traits>(std::move(traits));
    return Value{std::move(object)};
}

inline Value anonymousObject(std::vector<std::pair<std::string, Value>> members)
{
    engine::amf::Object object;
    // With no alias and no sealed names, the members are all dynamic and carry their names beside
    // their values.
    object.traits = std::make_shared<const engine::amf::Traits>(engine::amf::Traits{"", {}, true});
    object.dynamic = std::move(members);
    return Value{std::move(object)};
}

inline Value recordVector(const std::string& alias, std::vector<Value> items)
{
    return Value{engine::amf::ObjectVector{false, alias, std::move(items)}};
}

inline std::vector<std::uint8_t> bytesOf(const Value& value)
{
    std::vector<std::uint8_t> out;
    engine::amf::Writer writer(out);
    writer.writeValue(value);
    return out;
}

} // namespace vesk::data::test
