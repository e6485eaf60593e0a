#pragma once
// Deterministic AMF3 writer appending to a caller-owned buffer. Emits string and trait
// references, and object references for a shared value written twice. Reused across messages
// (start() clears the tables and keeps their capacity), it allocates nothing once warmed up.

#include "engine/amf/Marker.hpp"
#include "engine/amf/Value.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vesk::engine::amf {

class Writer {
public:
    Writer() = default;
    explicit Writer(std::vector<std::uint8_t>& out) { start(out); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Begins a new message into out (cleared); strings written must outlive the message.
    void start(std::vector<std::uint8_t>& out);

    void writeValue(const Value& value);
    void writeUndefined() { marker(Marker::Undefined); }
    void writeNull() { marker(Marker::Null); }
    void writeBool(bool value) { marker(value ? Marker::True : Marker::False); }
    // The integer marker; the value must lie within INTEGER_MIN..INTEGER_MAX.
    void writeInteger(std::int32_t value);
    void writeDouble(double value);
    // Integer marker below 2^28, double marker above.
    void writeUint(std::uint32_t value);
    // Integer marker within -2^28..2^28-1, double marker outside.
    void writeInt(std::int32_t value);
    void writeString(std::string_view text);
    void writeDate(Date date);
    void writeByteArray(std::span<const std::uint8_t> bytes);

    // An object whose traits are identified by key (one key, one trait list); the caller writes
    // sealed values in order, then for dynamic traits dynamic members and endDynamic().
    void beginObject(const void* key, std::string_view className,
                     std::span<const std::string_view> sealedNames, bool dynamic = false);
    // An anonymous object with dynamic members only.
    void beginAnonymousObject();
    void writeDynamicKey(std::string_view name) { stringBody(name); }
    void endDynamic() { byte(0x01); }
    void beginDenseArray(std::size_t count);
    void beginObjectVector(std::size_t count, std::string_view typeName, bool fixed = false);
    void writeVectorInt(std::span<const std::int32_t> items, bool fixed = false);
    void writeVectorUint(std::span<const std::uint32_t> items, bool fixed = false);
    void writeVectorDouble(std::span<const double> items, bool fixed = false);

private:
    struct TraitsEntry {
        const void* key;
        const Traits* generic;
    };

    void byte(std::uint8_t b) { out_->push_back(b); }
    void marker(Marker m) { byte(static_cast<std::uint8_t>(m)); }
    void u29(std::uint32_t value);
    void rawDouble(double value);
    void rawUint(std::uint32_t value);
    void length(std::size_t count);
    void stringBody(std::string_view text);
    // True when the shared value was written before; writes its reference then.
    bool reference(const void* shared);
    void traitsHeader(std::size_t count, bool dynamic, std::string_view className,
                      std::span<const std::string_view> names);
    void writeGenericObject(const Object& object);

    std::vector<std::uint8_t>* out_ = nullptr;
    std::vector<std::string_view> strings_;
    std::vector<std::uint32_t> buckets_;
    std::vector<TraitsEntry> traits_;
    std::unordered_map<const void*, std::uint32_t> shared_;
    std::uint32_t objects_ = 0;
};

} // namespace vesk::engine::amf
