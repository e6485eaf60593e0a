/*
 * Maps protocol messages to JSON and back by walking each record's members with visitMembers;
 * overloads of toJson and fromJson chosen by member type recurse into nested records, lists and
 * maps. A table built from the class catalogue leads from a class name to that class's pair of
 * functions: the message supplies the name on the way out, "$class" on the way in. Reading passes
 * a path such as $.items[2].name down the recursion, and fail puts it at the head of the error.
 * The AMF entry points wrap this mapping in encoding or decoding.
 */
#include "content/amfjson/JsonMapping.hpp"

#include "content/amfjson/Base64.hpp"
#include "content/amfjson/IsoDate.hpp"
#include "content/amfjson/JsonMappingError.hpp"

#include "vesk/data/MessageCodec.hpp"
#include "vesk/data/Messages.hpp"

#include "engine/amf/Marker.hpp"
#include "engine/amf/Reader.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>

namespace vesk::content {
namespace {

namespace amf = engine::amf;
using namespace data;

[[noreturn]] void fail(const std::string& path, const std::string& what)
{
    throw JsonMappingError(path + ": " + what);
}

std::string at(const std::string& path, std::size_t index)
{
    return path + "[" + std::to_string(index) + "]";
}

std::string member(const std::string& path, std::string_view name)
{
    return path + "." + std::string(name);
}

// AMF3 ends an object's members at an empty name, so no member may have one.
void checkMemberName(const std::string& path, std::string_view name)
{
    if (name.empty()) {
        fail(path, "a member with an empty name");
    }
}

// Generic values of anonymous object members.
Json valueToJson(const amf::Value& value)
{
    // Kinds are not all kept: dates and byte arrays become strings, which valueFromJson reads back
    // as plain strings, and typed vectors come back as ordinary arrays.
    if (value.isNull()) {
        return nullptr;
    }
    if (const auto* b = value.get<bool>()) {
        return *b;
    }
    if (const auto* i = value.get<std::int32_t>()) {
        return *i;
    }
    if (const auto* d = value.get<double>()) {
        // JSON has no NaN, so null replaces it; in a free-form value that null is read back as
        // Null, not as NaN.
        return std::isnan(*d) ? Json(nullptr) : Json(*d);
    }
    if (const auto* s = value.get<std::string>()) {
        return *s;
    }
    if (const auto* date = value.get<amf::Date>()) {
        return isoDateFromMs(date->ms);
    }
    if (const auto* bytes = value.get<std::shared_ptr<const amf::ByteArray>>()) {
        return toBase64((*bytes)->bytes);
    }
    if (const amf::Object* object = value.object()) {
        Json out = Json::object();
        for (std::size_t i = 0; i < object->sealed.size(); ++i) {
            // The name is found by position, so sealed and sealedNames must run in parallel. The
            // object's class name is not written.
            out[object->traits->sealedNames[i]] = valueToJson(object->sealed[i]);
        }
        for (const auto& [name, item] : object->dynamic) {
            out[name] = valueToJson(item);
        }
        return out;
    }
    // Starting from an array rather than a default Json makes an empty list come out as [] instead
    // of null.
    Json out = Json::array();
    if (const amf::Array* array = value.array()) {
        for (const auto& item : array->dense) {
            out.push_back(valueToJson(item));
        }
    } else if (const auto* v = value.get<std::shared_ptr<const amf::ObjectVector>>()) {
        for (const auto& item : (*v)->items) {
            out.push_back(valueToJson(item));
        }
    } else if (const auto* vi = value.get<std::shared_ptr<const amf::Vector<std::int32_t>>>()) {
        out = (*vi)->items;
    } else if (const auto* vu = value.get<std::shared_ptr<const amf::Vector<std::uint32_t>>>()) {
        out = (*vu)->items;
    } else if (const auto* vd = value.get<std::shared_ptr<const amf::Vector<double>>>()) {
        out = (*vd)->items;
    }
    return out;
}

// Free-form members nest no deeper than the AMF3 reader accepts.
amf::Value valueFromJson(const Json& json, const std::string& path, int depth = 0)
{
    // The count starts at 0 for each free-form member and grows by one per array or object, which
    // also bounds this function's own recursion.
    if (depth > amf::Reader::MAX_DEPTH) {
        fail(path, "nested deeper than " + std::to_string(amf::Reader::MAX_DEPTH) + " levels");
    }
    if (json.is_null()) {
        return amf::Value{amf::Null{}};
    }
    if (json.is_boolean()) {
        return amf::Value{json.get<bool>()};
    }
    if (json.is_number_integer()) {
        const auto n = json.get<std::int64_t>();
        // AMF3 integers are narrower than 32 bits, so a whole number outside their range travels
        // as a double. A JSON 3.0 is a double already and does not come through here.
        if (n >= amf::INTEGER_MIN && n <= amf::INTEGER_MAX) {
            return amf::Value{static_cast<std::int32_t>(n)};
        }
        return amf::Value{static_cast<double>(n)};
    }
    if (json.is_number()) {
        return amf::Value{json.get<double>()};
    }
    if (json.is_string()) {
        return amf::Value{json.get<std::string>()};
    }
    if (json.is_array()) {
        amf::Array array;
        for (std::size_t i = 0; i < json.size(); ++i) {
            array.dense.push_back(valueFromJson(json[i], at(path, i), depth + 1));
        }
        return amf::Value{std::move(array)};
    }
    amf::Object object;
    // The traits list no sealed names, so each JSON key goes to the dynamic members, in document
    // order.
    object.traits = std::make_shared<const amf::Traits>(amf::Traits{"", {}, true});
    for (const auto& [name, item] : json.items()) {
        checkMemberName(path, name);
        object.dynamic.emplace_back(name, valueFromJson(item, member(path, name), depth + 1));
    }
    return amf::Value{std::move(object)};
}

// Declared early because it and the Rec overload call each other: a record converts its members,
// and a member may be a record.
template <class T>
Json recordToJson(const T& record);

// Each member: nullopt leaves the key out.
std::optional<Json> toJson(Uint v)
{
    return Json(v);
}
std::optional<Json> toJson(Int v)
{
    return Json(v);
}
std::optional<Json> toJson(Number v)
{
    // NaN is written as null rather than left out, so the key stays and fromJson can restore the
    // NaN.
    return std::isnan(v) ? Json(nullptr) : Json(v);
}
std::optional<Json> toJson(Boolean v)
{
    return Json(v);
}
std::optional<Json> toJson(const std::string& v)
{
    return Json(v);
}
std::optional<Json> toJson(const String& v)
{
    return v ? std::optional<Json>(*v) : std::nullopt;
}
std::optional<Json> toJson(const data::Date& v)
{
    return v ? std::optional<Json>(isoDateFromMs(v->ms)) : std::nullopt;
}
std::optional<Json> toJson(const Bytes& v)
{
    return v ? std::optional<Json>(toBase64(*v)) : std::nullopt;
}
std::optional<Json> toJson(const data::Object& v)
{
    // Undefined is the absent state of a free-form member and drops the key; it is tested before
    // valueToJson.
    return v.is<amf::Undefined>() ? std::nullopt : std::optional<Json>(valueToJson(v));
}
template <class T>
std::optional<Json> toJson(const Rec<T>& v)
{
    return v ? std::optional<Json>(recordToJson(*v)) : std::nullopt;
}
template <class E>
std::optional<Json> toJson(const std::vector<E>& v)
{
    Json out = Json::array();
    for (const auto& item : v) {
        auto json = toJson(item);
        // An unset item can't be left out of a list without shifting those after it, so [a, unset,
        // b] becomes [a, null, b].
        out.push_back(json ? std::move(*json) : Json(nullptr));
    }
    return out;
}
template <class E>
std::optional<Json> toJson(const std::optional<std::vector<E>>& v)
{
    // An unset list drops the key, while a list with no items is written as [].
    return v ? toJson(*v) : std::nullopt;
}
template <class V>
std::optional<Json> toJson(const std::optional<ObjectMap<V>>& v)
{
    if (!v) {
        return std::nullopt;
    }
    Json out = Json::object();
    for (const auto& [name, item] : *v) {
        auto json = toJson(item);
        // An unset map value becomes null, which keeps its key, unlike an unset record member.
        out[name] = json ? std::move(*json) : Json(nullptr);
    }
    return out;
}

template <class T>
Json recordToJson(const T& record)
{
    Json out = Json::object();
    // Keys come out in the order visitMembers gives them, since Json is the ordered variant.
    T::visitMembers(record, [&](std::string_view name, const auto& value) {
        if (auto json = toJson(value)) {
            out[std::string(name)] = std::move(*json);
        }
    });
    return out;
}

template <class I>
void integralFromJson(const Json& json, I& out, const std::string& path)
{
    // Only JSON integers pass; 3.0 counts as a floating number and is refused even though it is
    // whole.
    if (!json.is_number_integer()) {
        fail(path, std::is_signed_v<I> ? "expected an int" : "expected a uint");
    }
    // The parser holds non-negative integers as uint64 and negative ones as int64. Each is
    // compared in its own type, because a huge uint64 read as int64 could wrap below zero and slip
    // under the upper bound.
    const bool fits =
        json.is_number_unsigned()
            ? json.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<I>::max())
            : json.get<std::int64_t>() >= std::numeric_limits<I>::min() &&
                  json.get<std::int64_t>() <= std::numeric_limits<I>::max();
    if (!fits) {
        fail(path, "number out of range");
    }
    out = static_cast<I>(json.is_number_unsigned() ? static_cast<std::int64_t>(json.get<std::uint64_t>())
                                                   : json.get<std::int64_t>());
}

template <class T>
void recordFromJson(const Json& json, T& out, const std::string& path);

void fromJson(const Json& json, Uint& out, const std::string& path)
{
    integralFromJson(json, out, path);
}
void fromJson(const Json& json, Int& out, const std::string& path)
{
    integralFromJson(json, out, path);
}
void fromJson(const Json& json, Number& out, const std::string& path)
{
    if (json.is_null()) {
        // Mirrors toJson, which writes NaN as null.
        out = std::nan("");
    } else if (json.is_number()) {
        out = json.get<double>();
    } else {
        fail(path, "expected a number or null");
    }
}
void fromJson(const Json& json, Boolean& out, const std::string& path)
{
    if (!json.is_boolean()) {
        fail(path, "expected true or false");
    }
    out = json.get<bool>();
}
void fromJson(const Json& json, std::string& out, const std::string& path)
{
    if (!json.is_string()) {
        fail(path, "expected a string");
    }
    out = json.get<std::string>();
}
void fromJson(const Json& json, String& out, const std::string& path)
{
    if (json.is_null()) {
        out.reset();
        return;
    }
    std::string text;
    fromJson(json, text, path);
    out = std::move(text);
}
void fromJson(const Json& json, data::Date& out, const std::string& path)
{
    if (json.is_null()) {
        out.reset();
        return;
    }
    // A value that is not a string and a string that does not parse both end as nullopt, so one
    // check reports either.
    const auto ms = json.is_string() ? msFromIsoDate(json.get<std::string>()) : std::nullopt;
    if (!ms) {
        fail(path, "expected an ISO 8601 UTC date such as 2026-01-31T09:00:00.000Z");
    }
    out = amf::Date{*ms};
}
void fromJson(const Json& json, Bytes& out, const std::string& path)
{
    if (json.is_null()) {
        out.reset();
        return;
    }
    auto bytes = json.is_string() ? fromBase64(json.get<std::string>()) : std::nullopt;
    if (!bytes) {
        fail(path, "expected Base64 text");
    }
    out = std::move(*bytes);
}
void fromJson(const Json& json, data::Object& out, const std::string& path)
{
    out = valueFromJson(json, path);
}
template <class T>
void fromJson(const Json& json, Rec<T>& out, const std::string& path)
{
    // Null clears the reference. Otherwise a new record is made first, and members the JSON
    // doesn't mention keep the values it was constructed with.
    if (json.is_null()) {
        out.reset();
        return;
    }
    out = std::make_shared<T>();
    recordFromJson(json, *out, path);
}
template <class E>
void fromJson(const Json& json, std::vector<E>& out, const std::string& path)
{
    if (!json.is_array()) {
        fail(path, "expected an array");
    }
    out.clear();
    for (std::size_t i = 0; i < json.size(); ++i) {
        // Each item starts from its type's unset value and is appended only once it has been read;
        // an error inside carries the item's index in its path.
        E item = unsetValue<E>();
        fromJson(json[i], item, at(path, i));
        out.push_back(std::move(item));
    }
}
template <class E>
void fromJson(const Json& json, std::optional<std::vector<E>>& out, const std::string& path)
{
    if (json.is_null()) {
        out.reset();
        return;
    }
    // The list is made present before it is filled, so [] gives an empty list and only null gives
    // an unset one.
    out.emplace();
    fromJson(json, *out, path);
}
template <class V>
void fromJson(const Json& json, std::optional<ObjectMap<V>>& out, const std::string& path)
{
    if (json.is_null()) {
        out.reset();
        return;
    }
    if (!json.is_object()) {
        fail(path, "expected an object");
    }
    out.emplace();
    for (const auto& [name, item] : json.items()) {
        checkMemberName(path, name);
        V value = unsetValue<V>();
        fromJson(item, value, member(path, name));
        // Entries are appended in document order, so the map keeps the order of the JSON text.
        out->emplace_back(name, std::move(value));
    }
}

template <class T>
void recordFromJson(const Json& json, T& out, const std::string& path)
{
    if (!json.is_object()) {
        fail(path, "expected an object of " + std::string(T::NAME));
    }
    for (const auto& item : json.items()) {
        const std::string& key = item.key();
        const Json& value = item.value();
        // Optional in a nested record, but it must match the schema's class if given. The
        // top-level object also arrives with this key still in it, so it has to be skipped here or
        // it would count as an unknown member.
        if (key == "$class") {
            if (!value.is_string() || value.template get<std::string>() != T::NAME) {
                fail(member(path, key),
                     "class " + value.dump() + " where " + std::string(T::NAME) + " belongs");
            }
            continue;
        }
        bool found = false;
        // The visitor runs over all members for each key and acts on the one whose name matches;
        // found then tells a misspelt key from a known one.
        T::visitMembers(out, [&](std::string_view name, auto& field) {
            if (name == key) {
                found = true;
                fromJson(value, field, member(path, key));
            }
        });
        if (!found) {
            fail(member(path, key), "unknown member of " + std::string(T::NAME));
        }
    }
}

// Two plain function pointers per class, hiding the concrete type behind Message. The cast in
// toJson relies on the entry having been looked up by the message's own class name.
struct Mapping {
    Json (*toJson)(const Message& message);
    std::shared_ptr<Message> (*fromJson)(const Json& json);
};

const std::unordered_map<std::string_view, Mapping>& mappings()
{
    // Built once, on the first call. Including the catalogue with these macros turns each
    // VESK_CLASS line into one entry, while the member and end lines expand to nothing. Keys are
    // views of N::NAME, so those names must outlive the table.
    static const std::unordered_map<std::string_view, Mapping> all{
#define VESK_CLASS(N, number)                                                                                \
    {N::NAME,                                                                                                \
     {[](const Message& message) { return recordToJson(static_cast<const N&>(message)); },                   \
      [](const Json& json) -> std::shared_ptr<Message> {                                                     \
          auto record = std::make_shared<N>();                                                               \
          recordFromJson(json, *record, "$");                                                                \
          return record;                                                                                     \
      }}},
#define VESK_MEMBER(type, member)
#define VESK_END()
#include "vesk/data/Catalogue.inc"
#undef VESK_CLASS
#undef VESK_MEMBER
#undef VESK_END
    };
    return all;
}

} // namespace

Json messageToJson(const Message& message)
{
    Json out = Json::object();
    // Set before the members are copied in, so that the ordered object starts with its class name.
    out["$class"] = std::string(message.className());
    // The lookup uses at, which throws std::out_of_range for a class that is not in the catalogue.
    Json members = mappings().at(message.className()).toJson(message);
    for (auto& [key, value] : members.items()) {
        out[key] = std::move(value);
    }
    return out;
}

std::shared_ptr<Message> messageFromJson(const Json& json)
{
    if (!json.is_object()) {
        fail("$", "expected an object with \"$class\"");
    }
    const auto name = json.find("$class");
    if (name == json.end() || !name->is_string()) {
        fail("$", "missing \"$class\"");
    }
    // Only the class name is read here; the whole object, "$class" included, goes on to
    // recordFromJson, which checks the name again and skips it.
    const auto found = mappings().find(name->get<std::string>());
    if (found == mappings().end()) {
        fail("$.$class", "unknown class \"" + name->get<std::string>() + "\"");
    }
    return found->second.fromJson(json);
}

std::vector<std::uint8_t> jsonToAmf(const Json& json)
{
    // The JSON is fully mapped before encoding starts, so a mapping error leaves no partial bytes.
    return encodeMessage(*messageFromJson(json));
}

Json amfToJson(std::span<const std::uint8_t> body)
{
    return messageToJson(*decodeMessage(body));
}

} // namespace vesk::content
