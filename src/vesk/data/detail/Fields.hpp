/*
 * Turns AMF3 values into C++ members and back through two overload sets, readField and writeField,
 * chosen by the member's type. Except for Object, readers take a marker first and then the body;
 * null or undefined gives the type's unset value, and an unfitting marker fails through
 * wrongMarker. Lists and maps call the overloads again for their items, so nesting follows the
 * types. readMember and writeMember wrap this for one member behind a uniform signature. Overloads
 * must be declared above the templates that call them, because argument-dependent lookup doesn't
 * search this namespace.
 */
#pragma once
// Reading and writing one member by its C++ type, with the markers and checks of each type word.

#include "vesk/data/Messages.hpp"
#include "vesk/data/detail/Codec.hpp"

#include "engine/amf/EncodeError.hpp"
#include "engine/amf/Reader.hpp"
#include "engine/amf/Writer.hpp"

#include <cmath>
#include <limits>
#include <string>

namespace vesk::data::detail {

using engine::amf::Marker;
using engine::amf::Reader;
using engine::amf::Writer;

inline bool isUnset(Marker marker)
{
    return marker == Marker::Null || marker == Marker::Undefined;
}

[[noreturn]] inline void wrongMarker(Reader& reader, const char* expected)
{
    reader.fail(std::string("value where ") + expected + " was expected");
}

template <class I>
I checkedIntegral(Reader& reader, double value)
{
    if (!std::isfinite(value) || std::floor(value) != value ||
        value < static_cast<double>(std::numeric_limits<I>::min()) ||
        value > static_cast<double>(std::numeric_limits<I>::max())) {
        reader.fail("number " + std::to_string(value) + " is not " +
                    (std::is_signed_v<I> ? "an int" : "a uint"));
    }
    // Relies on fail() not returning: converting an out-of-range double to an integer is
    // undefined.
    return static_cast<I>(value);
}

// A number after its marker, as a double; false for other markers.
inline bool numberBody(Reader& reader, Marker marker, double& out)
{
    if (marker == Marker::Integer) {
        out = reader.readIntegerBody();
        return true;
    }
    if (marker == Marker::Double) {
        out = reader.readDoubleBody();
        return true;
    }
    return false;
}

template <class I>
void readIntegral(Reader& reader, I& out)
{
    const Marker marker = reader.readMarker();
    double value = 0;
    if (numberBody(reader, marker, value)) {
        out = checkedIntegral<I>(reader, value);
    } else if (isUnset(marker)) {
        // Null and a real 0 can't be told apart after this.
        out = 0;
    } else {
        wrongMarker(reader, "a number");
    }
}

inline void readField(Reader& reader, Uint& out)
{
    readIntegral(reader, out);
}

inline void readField(Reader& reader, Int& out)
{
    readIntegral(reader, out);
}

inline void readField(Reader& reader, Number& out)
{
    const Marker marker = reader.readMarker();
    if (!numberBody(reader, marker, out)) {
        if (!isUnset(marker)) {
            wrongMarker(reader, "a number");
        }
        // numberBody leaves out untouched when it returns false, so the unset value has to be set
        // here.
        out = std::nan("");
    }
}

inline void readField(Reader& reader, Boolean& out)
{
    const Marker marker = reader.readMarker();
    if (marker == Marker::True || marker == Marker::False) {
        out = marker == Marker::True;
    } else if (isUnset(marker)) {
        out = false;
    } else {
        wrongMarker(reader, "a boolean");
    }
}

inline void readField(Reader& reader, String& out)
{
    const Marker marker = reader.readMarker();
    if (marker == Marker::String) {
        out = std::string(reader.readStringBody());
    } else if (isUnset(marker)) {
        out.reset();
    } else {
        wrongMarker(reader, "a string");
    }
}

inline void readField(Reader& reader, Date& out)
{
    const Marker marker = reader.readMarker();
    if (marker == Marker::Date) {
        out = reader.readDateBody();
    } else if (isUnset(marker)) {
        out.reset();
    } else {
        wrongMarker(reader, "a date");
    }
}

// Being a non-template, this is preferred for an optional vector of bytes over the generic list
// template further down.
inline void readField(Reader& reader, Bytes& out)
{
    const Marker marker = reader.readMarker();
    if (marker == Marker::ByteArray) {
        out = reader.readByteArrayBody();
    } else if (isUnset(marker)) {
        out.reset();
    } else {
        wrongMarker(reader, "a byte array");
    }
}

inline void readField(Reader& reader, Object& out)
{
    // No marker is read first: readValue is left to consume the whole value, marker included.
    out = reader.readValue();
}

template <class T>
void readField(Reader& reader, Rec<T>& out)
{
    const Marker marker = reader.readMarker();
    if (marker == Marker::Object) {
        // The cast has no run-time check; it depends on readObjectBody holding the object to the
        // class info passed as expected.
        out = std::static_pointer_cast<T>(readObjectBody(reader, &classInfo<T>()));
    } else if (isUnset(marker)) {
        out.reset();
    } else {
        wrongMarker(reader, "an object");
    }
}

// Serves strings inside lists, where there is no absent state, so a null item becomes an empty
// string.
inline void readField(Reader& reader, std::string& out)
{
    String text;
    readField(reader, text);
    out = text.value_or(std::string());
}

// A list item of a numeric vector or of an array.
template <class E>
E readNumericItem(Reader& reader, Marker listMarker)
{
    double value = 0;
    switch (listMarker) {
    case Marker::VectorInt:
        value = reader.readVectorIntItem();
        break;
    case Marker::VectorUint:
        value = reader.readVectorUintItem();
        break;
    case Marker::VectorDouble:
        value = reader.readVectorDoubleItem();
        break;
    // Array items each carry their own marker, so readField handles them, and a null item becomes
    // 0 or NaN. Vector items are read without one, as the vector's marker already fixed their
    // type.
    default: {
        E item = unsetValue<E>();
        readField(reader, item);
        return item;
    }
    }
    // Any numeric vector can fill any numeric list: a double vector's item 3.0 fits an IntList as
    // 3, but 3.5 fails.
    if constexpr (std::is_same_v<E, double>) {
        return value;
    } else {
        return checkedIntegral<E>(reader, value);
    }
}

template <class E>
E readListItem(Reader& reader, Marker listMarker)
{
    if constexpr (std::is_arithmetic_v<E>) {
        return readNumericItem<E>(reader, listMarker);
    } else {
        E item{};
        readField(reader, item);
        return item;
    }
}

template <class E>
bool isListMarker(Marker marker)
{
    if constexpr (std::is_arithmetic_v<E>) {
        return marker == Marker::Array || marker == Marker::VectorInt || marker == Marker::VectorUint ||
               marker == Marker::VectorDouble;
    } else {
        return marker == Marker::Array || marker == Marker::VectorObject;
    }
}

// A dense array or any vector where a list is expected; null leaves it absent.
template <class E>
void readListBody(Reader& reader, Marker marker, std::optional<std::vector<E>>& out)
{
    if (isUnset(marker)) {
        out.reset();
        return;
    }
    if (!isListMarker<E>(marker)) {
        wrongMarker(reader, "a list");
    }
    const Reader::Head head =
        marker == Marker::Array ? reader.readArrayHead() : reader.readVectorHead(marker);
    // A reference stands for a list already met. Under Replay the marker is read again from that
    // slot and checked against E as usual, and out gets its own vector.
    if (head.reference) {
        const Reader::Replay replay(reader, head.slot);
        const Marker again = reader.readMarker();
        readListBody(reader, again, out);
        return;
    }
    const Reader::DepthGuard guard(reader);
    // Items gather in a local vector, so out keeps its old value if an item fails partway.
    std::vector<E> items;
    items.reserve(head.count);
    for (std::uint32_t i = 0; i < head.count; ++i) {
        items.push_back(readListItem<E>(reader, marker));
    }
    reader.closeSlot(head.slot);
    out = std::move(items);
}

template <class E>
void readField(Reader& reader, std::optional<std::vector<E>>& out)
{
    const Marker marker = reader.readMarker();
    readListBody(reader, marker, out);
}

// For a plain vector such as a StringListMap value, which has no absent state: null yields an
// empty vector.
template <class E>
void readField(Reader& reader, std::vector<E>& out)
{
    std::optional<std::vector<E>> list;
    readField(reader, list);
    out = list ? std::move(*list) : std::vector<E>{};
}

// An anonymous object's members, sealed and dynamic, in wire order.
template <class V>
void readMapBody(Reader& reader, Marker marker, std::optional<ObjectMap<V>>& out)
{
    if (isUnset(marker)) {
        out.reset();
        return;
    }
    if (marker != Marker::Object) {
        wrongMarker(reader, "an object");
    }
    const Reader::Head head = reader.readObjectHead();
    if (head.reference) {
        const Reader::Replay replay(reader, head.slot);
        const Marker again = reader.readMarker();
        readMapBody(reader, again, out);
        return;
    }
    const Reader::DepthGuard guard(reader);
    ObjectMap<V> map;
    // Sealed members come first because AMF3 puts their values ahead of the dynamic pairs.
    // Repeated names are kept as separate entries.
    for (const auto name : head.traits->sealedNames) {
        V value = unsetValue<V>();
        readField(reader, value);
        map.emplace_back(std::string(name), std::move(value));
    }
    if (head.traits->dynamic) {
        while (const auto key = reader.readDynamicKey()) {
            // Copies the key before readField moves the reader on, so the name doesn't depend on
            // the reader's storage.
            std::string name(*key);
            V value = unsetValue<V>();
            readField(reader, value);
            map.emplace_back(std::move(name), std::move(value));
        }
    }
    reader.closeSlot(head.slot);
    out = std::move(map);
}

// Both this and the list template match a map, whose type is also an optional vector; this one is
// chosen as the more specialised.
template <class V>
void readField(Reader& reader, std::optional<ObjectMap<V>>& out)
{
    const Marker marker = reader.readMarker();
    readMapBody(reader, marker, out);
}

inline void writeField(Writer& writer, Uint value)
{
    writer.writeUint(value);
}

inline void writeField(Writer& writer, Int value)
{
    writer.writeInt(value);
}

// An unset Number goes to writeDouble as NaN, not out as null.
inline void writeField(Writer& writer, Number value)
{
    writer.writeDouble(value);
}

inline void writeField(Writer& writer, Boolean value)
{
    writer.writeBool(value);
}

inline void writeField(Writer& writer, const std::string& value)
{
    writer.writeString(value);
}

inline void writeField(Writer& writer, const String& value)
{
    if (value) {
        writer.writeString(*value);
    } else {
        writer.writeNull();
    }
}

inline void writeField(Writer& writer, const Date& value)
{
    if (value) {
        writer.writeDate(*value);
    } else {
        writer.writeNull();
    }
}

inline void writeField(Writer& writer, const Bytes& value)
{
    if (value) {
        writer.writeByteArray(*value);
    } else {
        writer.writeNull();
    }
}

inline void writeField(Writer& writer, const Object& value)
{
    writer.writeValue(value);
}

template <class T>
void writeField(Writer& writer, const Rec<T>& value)
{
    if (value) {
        writeObject(writer, *value, classInfo<T>());
    } else {
        writer.writeNull();
    }
}

inline void writeField(Writer& writer, const std::vector<std::string>& value)
{
    writer.beginDenseArray(value.size());
    for (const auto& item : value) {
        writer.writeString(item);
    }
}

// Null for an absent list, a zero-length vector for an empty one, so the difference survives the
// wire.
inline void writeField(Writer& writer, const IntList& value)
{
    value ? writer.writeVectorInt(*value) : writer.writeNull();
}

inline void writeField(Writer& writer, const UintList& value)
{
    value ? writer.writeVectorUint(*value) : writer.writeNull();
}

inline void writeField(Writer& writer, const NumberList& value)
{
    value ? writer.writeVectorDouble(*value) : writer.writeNull();
}

template <class T>
void writeField(Writer& writer, const List<T>& value)
{
    if (!value) {
        writer.writeNull();
        return;
    }
    // The count goes out ahead of the items, so the loop must write one value per element; a null
    // record still takes its place as a null.
    writer.beginObjectVector(value->size(), T::ALIAS);
    for (const auto& item : *value) {
        writeField(writer, item);
    }
}

template <class V>
void writeField(Writer& writer, const std::optional<ObjectMap<V>>& value)
{
    if (!value) {
        writer.writeNull();
        return;
    }
    writer.beginAnonymousObject();
    for (const auto& [name, item] : *value) {
        // AMF3 marks the end of the dynamic members with an empty key, so an empty name would cut
        // the object short.
        if (name.empty()) {
            throw engine::amf::EncodeError("AMF3 object member with an empty name");
        }
        writer.writeDynamicKey(name);
        writeField(writer, item);
    }
    writer.endDynamic();
}

// The member pointer is a template argument, so each instantiation is a plain function of Reader
// and Message that a table can hold. The cast is unchecked: target must really be an S.
template <class S, class T, T S::*member>
void readMember(Reader& reader, Message& target)
{
    readField(reader, static_cast<S&>(target).*member);
}

template <class S, class T, T S::*member>
void writeMember(Writer& writer, const Message& source)
{
    writeField(writer, static_cast<const S&>(source).*member);
}

} // namespace vesk::data::detail
