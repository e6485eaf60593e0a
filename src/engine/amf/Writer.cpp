/*
 * Encodes values as AMF3 bytes, either from a Value tree through writeValue or piece by piece
 * through the begin and write calls. Three tables span one message: strings, traits and shared
 * objects, and a repeat is written as an index into its table. Those indices must match the ones a
 * decoder counts while reading, so each complex value written inline advances objects_, even where
 * no later reference to it is possible. start() must run before any write, because it sets the
 * output buffer and sizes the string table.
 */
#include "engine/amf/Writer.hpp"

#include "engine/amf/EncodeError.hpp"

#include <algorithm>
#include <bit>
#include <functional>

namespace vesk::engine::amf {
namespace {

// Must be a power of two: stringBody uses the bucket count minus one as a bit mask, and doubling
// the table keeps that valid.
constexpr std::size_t FIRST_BUCKETS = 64;
// Only the address counts: it is the trait key that the objects of beginAnonymousObject have in
// common.
const char ANONYMOUS_KEY = 0;

// An empty sealed name reads as no name; the reader refuses it.
void checkSealedName(std::string_view name, std::string_view className)
{
    if (name.empty()) {
        throw EncodeError("AMF3 sealed member of class \"" + std::string(className) +
                          "\" with an empty name");
    }
}

} // namespace

void Writer::start(std::vector<std::uint8_t>& out)
{
    out.clear();
    out_ = &out;
    strings_.clear();
    if (buckets_.empty()) {
        buckets_.resize(FIRST_BUCKETS);
    }
    // The bucket count reached by earlier messages is kept, but the slots must be zeroed, since
    // they hold positions in the strings_ list that was just cleared.
    std::fill(buckets_.begin(), buckets_.end(), 0);
    traits_.clear();
    shared_.clear();
    objects_ = 0;
}

// Writes 7 bits per byte, highest first, with 0x80 meaning that another byte follows. For example,
// 300 is 0x12C and becomes 0x82 0x2C: 300 >> 7 is 2, and the low seven bits are 0x2C.
void Writer::u29(std::uint32_t value)
{
    if (value < 0x80) {
        byte(static_cast<std::uint8_t>(value));
    } else if (value < 0x4000) {
        byte(static_cast<std::uint8_t>(0x80 | (value >> 7)));
        byte(static_cast<std::uint8_t>(value & 0x7F));
    } else if (value < 0x200000) {
        byte(static_cast<std::uint8_t>(0x80 | (value >> 14)));
        byte(static_cast<std::uint8_t>(0x80 | ((value >> 7) & 0x7F)));
        byte(static_cast<std::uint8_t>(value & 0x7F));
    } else if (value <= U29_MAX) {
        // The fourth byte carries a full 8 bits and no continuation flag, so the shifts are 22, 15
        // and 8 instead of multiples of 7. 0x200000 becomes 0x80 0xC0 0x80 0x00.
        byte(static_cast<std::uint8_t>(0x80 | (value >> 22)));
        byte(static_cast<std::uint8_t>(0x80 | ((value >> 15) & 0x7F)));
        byte(static_cast<std::uint8_t>(0x80 | ((value >> 8) & 0x7F)));
        byte(static_cast<std::uint8_t>(value & 0xFF));
    } else {
        throw EncodeError("AMF3 value " + std::to_string(value) + " exceeds 29 bits");
    }
}

// The low bit 1 says that the content follows inline, whereas a reference has 0 there. A count of
// 5 is written as 11. The flag takes one of the 29 bits, which leaves 28 for the count.
void Writer::length(std::size_t count)
{
    if (count > (U29_MAX >> 1)) {
        throw EncodeError("AMF3 length " + std::to_string(count) + " exceeds 28 bits");
    }
    u29(static_cast<std::uint32_t>(count << 1) | 1);
}

void Writer::rawDouble(double value)
{
    // The bit pattern goes out from the highest byte down, whatever the byte order of the host:
    // 1.0 starts with 0x3F 0xF0.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int shift = 56; shift >= 0; shift -= 8) {
        byte(static_cast<std::uint8_t>(bits >> shift));
    }
}

void Writer::rawUint(std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        byte(static_cast<std::uint8_t>(value >> shift));
    }
}

void Writer::stringBody(std::string_view text)
{
    // The empty string is an inline length of 0, so (0 << 1) | 1. It must not enter the table, as
    // AMF3 never sends it by reference and a decoder would count the later strings differently.
    if (text.empty()) {
        byte(0x01);
        return;
    }
    const std::size_t mask = buckets_.size() - 1;
    std::size_t at = std::hash<std::string_view>{}(text)&mask;
    // Linear probing: a bucket holds a position in strings_ plus one, and 0 means free. The table
    // is at most half full here, so the loop meets a free slot and ends.
    while (buckets_[at] != 0) {
        const std::uint32_t index = buckets_[at] - 1;
        if (strings_[index] == text) {
            // The low bit stays 0 for a reference: the fourth distinct string has index 3 and is
            // written as 6.
            u29(index << 1);
            return;
        }
        at = (at + 1) & mask;
    }
    length(text.size());
    out_->insert(out_->end(), text.begin(), text.end());
    // The table keeps a view, not a copy, so later lookups read the caller's characters. The free
    // slot found by the probe above receives the new entry.
    strings_.push_back(text);
    buckets_[at] = static_cast<std::uint32_t>(strings_.size());
    // Doubles the table once it is more than half full; with 64 buckets that happens at the 33rd
    // string. The order of strings_ stays as it is, so indices already written remain valid.
    if (strings_.size() * 2 > buckets_.size()) {
        std::vector<std::uint32_t> grown(buckets_.size() * 2);
        const std::size_t grownMask = grown.size() - 1;
        for (std::size_t i = 0; i < strings_.size(); ++i) {
            std::size_t slot = std::hash<std::string_view>{}(strings_[i]) & grownMask;
            // The strings are known to differ from each other, so reinsertion looks for a free
            // slot without comparing text.
            while (grown[slot] != 0) {
                slot = (slot + 1) & grownMask;
            }
            grown[slot] = static_cast<std::uint32_t>(i + 1);
        }
        buckets_ = std::move(grown);
    }
}

bool Writer::reference(const void* shared)
{
    // The address is the identity, so a shared value must stay alive until the message is done. It
    // gets its index before its content is written, which numbers a parent ahead of its children
    // as a decoder does.
    const auto [it, inserted] = shared_.try_emplace(shared, objects_);
    if (!inserted) {
        u29(it->second << 1);
        return true;
    }
    ++objects_;
    return false;
}

void Writer::writeInteger(std::int32_t value)
{
    if (value < INTEGER_MIN || value > INTEGER_MAX) {
        throw EncodeError("AMF3 integer " + std::to_string(value) + " outside 29 bits");
    }
    marker(Marker::Integer);
    // Masking keeps the two's complement form in 29 bits: -1 becomes 0x1FFFFFFF and is written as
    // four 0xFF bytes.
    u29(static_cast<std::uint32_t>(value) & U29_MAX);
}

void Writer::writeDouble(double value)
{
    marker(Marker::Double);
    rawDouble(value);
}

void Writer::writeUint(std::uint32_t value)
{
    // The integer marker is signed, so its positive half ends at 2^28 - 1; 268435456 already goes
    // out as a double.
    if (value <= static_cast<std::uint32_t>(INTEGER_MAX)) {
        writeInteger(static_cast<std::int32_t>(value));
    } else {
        writeDouble(value);
    }
}

void Writer::writeInt(std::int32_t value)
{
    if (value >= INTEGER_MIN && value <= INTEGER_MAX) {
        writeInteger(value);
    } else {
        writeDouble(value);
    }
}

void Writer::writeString(std::string_view text)
{
    marker(Marker::String);
    stringBody(text);
}

void Writer::writeDate(Date date)
{
    marker(Marker::Date);
    // 0x01 is the inline flag with no length behind it. The date is never written as a reference,
    // but it still takes an object index.
    byte(0x01);
    ++objects_;
    rawDouble(date.ms);
}

void Writer::writeByteArray(std::span<const std::uint8_t> bytes)
{
    marker(Marker::ByteArray);
    length(bytes.size());
    // No address is registered, so the same bytes written twice appear twice, yet the index must
    // advance to keep later references right.
    ++objects_;
    out_->insert(out_->end(), bytes.begin(), bytes.end());
}

void Writer::traitsHeader(std::size_t count, bool dynamic, std::string_view className,
                          std::span<const std::string_view> names)
{
    if (count > (U29_MAX >> 4)) {
        throw EncodeError("AMF3 trait list of " + std::to_string(count) + " names is too long");
    }
    // The low bits say inline object and inline traits, with 0x08 added for dynamic; the name
    // count sits above them. Two names on a dynamic class give 0x20 | 0x0B, which is 0x2B.
    u29(static_cast<std::uint32_t>(count << 4) | (dynamic ? 0x0B : 0x03));
    stringBody(className);
    for (const auto name : names) {
        checkSealedName(name, className);
        stringBody(name);
    }
}

void Writer::beginObject(const void* key, std::string_view className,
                         std::span<const std::string_view> sealedNames, bool dynamic)
{
    marker(Marker::Object);
    // Counted before any member is written, so that objects nested in this one get higher indices.
    ++objects_;
    // Entries made by writeGenericObject have a null key, so a caller's key must not be null. On a
    // match the class name and sealed names passed in are not looked at, and the entry's index is
    // written: index 3 gives (3 << 2) | 1, which is 13.
    for (std::size_t i = 0; i < traits_.size(); ++i) {
        if (traits_[i].key == key) {
            u29(static_cast<std::uint32_t>(i << 2) | 1);
            return;
        }
    }
    traits_.push_back({key, nullptr});
    traitsHeader(sealedNames.size(), dynamic, className, sealedNames);
}

void Writer::beginAnonymousObject()
{
    beginObject(&ANONYMOUS_KEY, {}, {}, true);
}

void Writer::beginDenseArray(std::size_t count)
{
    marker(Marker::Array);
    ++objects_;
    length(count);
    // An empty key closes the associative part, which this call leaves empty. The caller then owes
    // exactly count values.
    byte(0x01);
}

void Writer::beginObjectVector(std::size_t count, std::string_view typeName, bool fixed)
{
    marker(Marker::VectorObject);
    ++objects_;
    length(count);
    byte(fixed ? 1 : 0);
    // The type name goes through the string table like other strings. The caller writes count
    // items next.
    stringBody(typeName);
}

void Writer::writeVectorInt(std::span<const std::int32_t> items, bool fixed)
{
    marker(Marker::VectorInt);
    ++objects_;
    length(items.size());
    byte(fixed ? 1 : 0);
    for (const auto item : items) {
        // Vector items are plain 4-byte big-endian words without markers, so the full 32-bit range
        // fits, unlike in writeInteger.
        rawUint(static_cast<std::uint32_t>(item));
    }
}

void Writer::writeVectorUint(std::span<const std::uint32_t> items, bool fixed)
{
    marker(Marker::VectorUint);
    ++objects_;
    length(items.size());
    byte(fixed ? 1 : 0);
    for (const auto item : items) {
        rawUint(item);
    }
}

void Writer::writeVectorDouble(std::span<const double> items, bool fixed)
{
    marker(Marker::VectorDouble);
    ++objects_;
    length(items.size());
    byte(fixed ? 1 : 0);
    for (const auto item : items) {
        rawDouble(item);
    }
}

void Writer::writeGenericObject(const Object& object)
{
    // Stands in for null traits. It is static because traits_ keeps a pointer to it beyond this
    // call.
    static const Traits anonymous;
    const Traits& traits = object.traits ? *object.traits : anonymous;
    // A decoder takes as many sealed values as there are names, so a mismatch would shift
    // everything after it. The check comes before the trait bytes are written.
    if (object.sealed.size() != traits.sealedNames.size()) {
        throw EncodeError("AMF3 object of class \"" + traits.className + "\" has " +
                          std::to_string(object.sealed.size()) + " values for " +
                          std::to_string(traits.sealedNames.size()) + " sealed names");
    }
    std::size_t found = traits_.size();
    for (std::size_t i = 0; i < traits_.size(); ++i) {
        // Generic traits match by content, so equal Traits held in different objects share one
        // entry. Entries from beginObject have a null generic pointer and are skipped, though they
        // occupy indices in the same list.
        if (traits_[i].generic != nullptr && *traits_[i].generic == traits) {
            found = i;
            break;
        }
    }
    if (found < traits_.size()) {
        u29(static_cast<std::uint32_t>(found << 2) | 1);
    } else {
        // Keeps the address of the traits, so the object that owns them must outlive the message.
        traits_.push_back({nullptr, &traits});
        if (traits.sealedNames.size() > (U29_MAX >> 4)) {
            throw EncodeError("AMF3 trait list is too long");
        }
        u29(static_cast<std::uint32_t>(traits.sealedNames.size() << 4) | (traits.dynamic ? 0x0B : 0x03));
        stringBody(traits.className);
        for (const auto& name : traits.sealedNames) {
            checkSealedName(name, traits.className);
            stringBody(name);
        }
    }
    for (const auto& value : object.sealed) {
        writeValue(value);
    }
    if (traits.dynamic) {
        for (const auto& [name, value] : object.dynamic) {
            if (name.empty()) {
                // An empty key is the end mark of the dynamic members; written as a name, it would
                // cut the list short.
                throw EncodeError("AMF3 dynamic member with an empty name");
            }
            stringBody(name);
            writeValue(value);
        }
        endDynamic();
    }
}

void Writer::writeValue(const Value& value)
{
    std::visit(
        [this](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, Undefined>) {
                writeUndefined();
            } else if constexpr (std::is_same_v<T, Null>) {
                writeNull();
            } else if constexpr (std::is_same_v<T, bool>) {
                writeBool(item);
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                writeInt(item);
            } else if constexpr (std::is_same_v<T, double>) {
                writeDouble(item);
            } else if constexpr (std::is_same_v<T, std::string>) {
                writeString(item);
            } else if constexpr (std::is_same_v<T, Date>) {
                // This branch must stay ahead of the null test below, which compiles only for the
                // shared pointer kinds.
                writeDate(item);
            } else if (!item) {
                writeNull();
            } else if constexpr (std::is_same_v<T, std::shared_ptr<const ByteArray>>) {
                marker(Marker::ByteArray);
                // The marker comes first in both cases; reference() then either writes the index
                // of the earlier copy or reserves a new one and leaves the content to this branch.
                if (!reference(item.get())) {
                    length(item->bytes.size());
                    out_->insert(out_->end(), item->bytes.begin(), item->bytes.end());
                }
            } else if constexpr (std::is_same_v<T, std::shared_ptr<const Array>>) {
                marker(Marker::Array);
                if (!reference(item.get())) {
                    // The length counts dense items only. Associative pairs come before them and
                    // end with the empty key, which is why an empty name is refused.
                    length(item->dense.size());
                    for (const auto& [name, member] : item->associative) {
                        if (name.empty()) {
                            throw EncodeError("AMF3 associative array member with an empty name");
                        }
                        stringBody(name);
                        writeValue(member);
                    }
                    byte(0x01);
                    for (const auto& member : item->dense) {
                        writeValue(member);
                    }
                }
            } else if constexpr (std::is_same_v<T, std::shared_ptr<const ObjectVector>>) {
                marker(Marker::VectorObject);
                if (!reference(item.get())) {
                    length(item->items.size());
                    byte(item->fixed ? 1 : 0);
                    stringBody(item->typeName);
                    for (const auto& member : item->items) {
                        writeValue(member);
                    }
                }
            } else if constexpr (std::is_same_v<T, std::shared_ptr<const Object>>) {
                marker(Marker::Object);
                if (!reference(item.get())) {
                    writeGenericObject(*item);
                }
            } else {
                using Item = typename std::decay_t<decltype(*item)>;
                // Only the three numeric vectors are left at this point, so the element type picks
                // the marker.
                constexpr Marker kind = std::is_same_v<Item, Vector<std::int32_t>>    ? Marker::VectorInt
                                        : std::is_same_v<Item, Vector<std::uint32_t>> ? Marker::VectorUint
                                                                                      : Marker::VectorDouble;
                marker(kind);
                if (!reference(item.get())) {
                    length(item->items.size());
                    byte(item->fixed ? 1 : 0);
                    for (const auto member : item->items) {
                        if constexpr (kind == Marker::VectorDouble) {
                            rawDouble(member);
                        } else {
                            rawUint(static_cast<std::uint32_t>(member));
                        }
                    }
                }
            }
        },
        value.storage());
}

} // namespace vesk::engine::amf
