#include "engine/amf/Reader.hpp"

#include "engine/amf/DecodeError.hpp"

#include <bit>
#include <cstdio>

namespace vesk::engine::amf {
namespace {

constexpr std::size_t REPLAY_FACTOR = 16;
constexpr std::size_t REPLAY_ALLOWANCE = 1 << 16;

std::string hexByte(std::uint8_t b)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

} // namespace

Reader::DepthGuard::DepthGuard(Reader& reader) : reader_(reader)
{
    if (++reader_.depth_ > MAX_DEPTH) {
        --reader_.depth_;
        reader_.fail("nesting deeper than " + std::to_string(MAX_DEPTH) + " levels");
    }
}

Reader::DepthGuard::~DepthGuard()
{
    --reader_.depth_;
}

Reader::Replay::Replay(Reader& reader, std::size_t slot)
    : reader_(reader), position_(reader.position_), wasReplaying_(reader.replaying_),
      strings_(reader.replayStrings_), traits_(reader.replayTraits_), slots_(reader.replaySlots_)
{
    const Slot& entry = reader_.slots_.at(slot);
    const std::size_t length = entry.end - entry.begin;
    if (length > reader_.replayBudget_) {
        reader_.fail("references expand beyond " + std::to_string(REPLAY_FACTOR) + " times the input");
    }
    reader_.replayBudget_ -= length;
    reader_.position_ = entry.begin;
    reader_.replaying_ = true;
    reader_.replayStrings_ = entry.strings;
    reader_.replayTraits_ = entry.traits;
    reader_.replaySlots_ = slot;
}

Reader::Replay::~Replay()
{
    reader_.position_ = position_;
    reader_.replaying_ = wasReplaying_;
    reader_.replayStrings_ = strings_;
    reader_.replayTraits_ = traits_;
    reader_.replaySlots_ = slots_;
}

Reader::Reader(std::span<const std::uint8_t> bytes)
    : bytes_(bytes), replayBudget_(bytes.size() * REPLAY_FACTOR + REPLAY_ALLOWANCE)
{
}

void Reader::fail(const std::string& what) const
{
    throw DecodeError("AMF3 " + what + " at byte " + std::to_string(position_));
}

void Reader::need(std::size_t count) const
{
    const std::size_t left = bytes_.size() - position_;
    if (count > left) {
        fail("data truncated: " + std::to_string(count) + " bytes needed, " + std::to_string(left) + " left");
    }
}

std::uint8_t Reader::byte()
{
    need(1);
    return bytes_[position_++];
}

std::uint32_t Reader::readU29()
{
    std::uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        const std::uint8_t b = byte();
        if ((b & 0x80) == 0) {
            return (value << 7) | b;
        }
        value = (value << 7) | (b & 0x7F);
    }
    return (value << 8) | byte();
}

void Reader::expectEnd() const
{
    if (!atEnd()) {
        fail(std::to_string(bytes_.size() - position_) + " bytes left after the value");
    }
}

Marker Reader::readMarker()
{
    const std::uint8_t b = byte();
    if (b > static_cast<std::uint8_t>(Marker::Dictionary)) {
        --position_;
        fail("unknown marker " + hexByte(b));
    }
    return static_cast<Marker>(b);
}

std::int32_t Reader::readIntegerBody()
{
    std::uint32_t value = readU29();
    if ((value & 0x10000000u) != 0) {
        value |= 0xE0000000u;
    }
    return static_cast<std::int32_t>(value);
}

double Reader::readDoubleBody()
{
    need(8);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits = (bits << 8) | bytes_[position_++];
    }
    return std::bit_cast<double>(bits);
}

void Reader::addString(std::string_view text)
{
    if (replaying_) {
        ++replayStrings_;
    } else {
        strings_.push_back(text);
    }
}

std::string_view Reader::readStringBody()
{
    const std::uint32_t header = readU29();
    const std::uint32_t n = header >> 1;
    if ((header & 1) == 0) {
        if (n >= strings_.size()) {
            fail("reference to string " + std::to_string(n) + " of " + std::to_string(strings_.size()));
        }
        return strings_[n];
    }
    need(n);
    const std::string_view text(reinterpret_cast<const char*>(bytes_.data() + position_), n);
    position_ += n;
    if (n > 0) {
        addString(text);
    }
    return text;
}

std::size_t Reader::newSlot(std::size_t markerPosition)
{
    if (replaying_) {
        return replaySlots_++;
    }
    Slot slot;
    slot.begin = markerPosition;
    slot.strings = strings_.size();
    slot.traits = traits_.size();
    slots_.push_back(std::move(slot));
    return slots_.size() - 1;
}

const Reader::Slot& Reader::referenced(std::uint32_t index) const
{
    if (index >= slots_.size()) {
        fail("reference to object " + std::to_string(index) + " of " + std::to_string(slots_.size()));
    }
    const Slot& slot = slots_[index];
    if (slot.open) {
        fail("reference to object " + std::to_string(index) + " that is still open");
    }
    return slot;
}

void Reader::closeSlot(std::size_t slot)
{
    if (replaying_) {
        return;
    }
    slots_[slot].open = false;
    slots_[slot].end = position_;
}

void Reader::shareSlot(std::size_t slot, std::shared_ptr<const void> typed, const void* kind)
{
    Slot& entry = slots_[slot];
    if (entry.kind == nullptr) {
        entry.typed = std::move(typed);
        entry.kind = kind;
    }
}

std::shared_ptr<const void> Reader::sharedAt(std::size_t slot, const void* kind) const
{
    const Slot& entry = slots_[slot];
    return entry.kind == kind ? entry.typed : nullptr;
}

Value Reader::resolve(std::uint32_t index)
{
    const Slot& slot = referenced(index);
    if (!slot.value.is<Undefined>()) {
        return slot.value;
    }
    Replay replay(*this, index);
    return readValue();
}

Date Reader::readDateBody()
{
    const std::size_t markerPosition = position_ - 1;
    const std::uint32_t header = readU29();
    if ((header & 1) == 0) {
        const Value value = resolve(header >> 1);
        const Date* date = value.get<Date>();
        if (date == nullptr) {
            fail("date reference to an entry that is not a date");
        }
        return *date;
    }
    const std::size_t slot = newSlot(markerPosition);
    const Date date{readDoubleBody()};
    if (!replaying_) {
        slots_[slot].value = date;
    }
    closeSlot(slot);
    return date;
}

std::vector<std::uint8_t> Reader::readByteArrayBody()
{
    const std::size_t markerPosition = position_ - 1;
    const std::uint32_t header = readU29();
    if ((header & 1) == 0) {
        const Value value = resolve(header >> 1);
        const auto* bytes = value.get<std::shared_ptr<const ByteArray>>();
        if (bytes == nullptr) {
            fail("byte array reference to an entry that is not a byte array");
        }
        return (*bytes)->bytes;
    }
    const std::size_t length = header >> 1;
    need(length);
    const std::size_t slot = newSlot(markerPosition);
    std::vector<std::uint8_t> bytes(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
                                    bytes_.begin() + static_cast<std::ptrdiff_t>(position_ + length));
    position_ += length;
    closeSlot(slot);
    return bytes;
}

bool Reader::isReference(std::uint32_t header, Head& head) const
{
    if ((header & 1) != 0) {
        return false;
    }
    head.reference = true;
    head.slot = header >> 1;
    (void)referenced(header >> 1);
    return true;
}

Reader::TraitsInfo& Reader::readTraits(std::uint32_t header)
{
    if ((header & 2) == 0) {
        const std::uint32_t index = header >> 2;
        if (index >= traits_.size()) {
            fail("reference to traits " + std::to_string(index) + " of " + std::to_string(traits_.size()));
        }
        return traits_[index];
    }
    if ((header & 4) != 0) {
        fail("externalizable traits are not supported");
    }
    const std::uint32_t count = header >> 4;
    need(count);
    const std::string_view className = readStringBody();
    std::vector<std::string_view> names;
    names.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t namePosition = position_;
        const std::string_view name = readStringBody();
        if (name.empty()) {
            position_ = namePosition;
            fail("sealed member " + std::to_string(i) + " of class \"" + std::string(className) +
                 "\" with an empty name");
        }
        names.push_back(name);
    }
    if (replaying_) {
        return traits_[replayTraits_++];
    }
    TraitsInfo& info = traits_.emplace_back();
    info.className = className;
    info.sealedNames = std::move(names);
    info.dynamic = (header & 8) != 0;
    return info;
}

Reader::Head Reader::readObjectHead()
{
    const std::size_t markerPosition = position_ - 1;
    const std::uint32_t header = readU29();
    Head head;
    if (isReference(header, head)) {
        return head;
    }
    head.slot = newSlot(markerPosition);
    head.traits = &readTraits(header);
    head.count = static_cast<std::uint32_t>(head.traits->sealedNames.size());
    return head;
}

Reader::Head Reader::readArrayHead()
{
    const std::size_t markerPosition = position_ - 1;
    const std::uint32_t header = readU29();
    Head head;
    if (isReference(header, head)) {
        return head;
    }
    head.slot = newSlot(markerPosition);
    head.count = header >> 1;
    const DepthGuard guard(*this);
    while (!readStringBody().empty()) {
        skipValue();
    }
    need(head.count);
    return head;
}

Reader::Head Reader::readVectorHead(Marker marker)
{
    const std::size_t markerPosition = position_ - 1;
    const std::uint32_t header = readU29();
    Head head;
    if (isReference(header, head)) {
        return head;
    }
    head.slot = newSlot(markerPosition);
    head.count = header >> 1;
    head.fixed = byte() != 0;
    if (marker == Marker::VectorObject) {
        head.typeName = readStringBody();
        need(head.count);
    } else {
        need(std::size_t{head.count} * (marker == Marker::VectorDouble ? 8 : 4));
    }
    return head;
}

std::int32_t Reader::readVectorIntItem()
{
    return static_cast<std::int32_t>(readVectorUintItem());
}

std::uint32_t Reader::readVectorUintItem()
{
    need(4);
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = (value << 8) | bytes_[position_++];
    }
    return value;
}

double Reader::readVectorDoubleItem()
{
    return readDoubleBody();
}

std::optional<std::string_view> Reader::readDynamicKey()
{
    const std::string_view key = readStringBody();
    if (key.empty()) {
        return std::nullopt;
    }
    return key;
}

Value Reader::readValue()
{
    const std::size_t markerPosition = position_;
    const Marker marker = readMarker();
    switch (marker) {
    case Marker::Undefined:
        return Value{};
    case Marker::Null:
        return Value{Null{}};
    case Marker::False:
        return Value{false};
    case Marker::True:
        return Value{true};
    case Marker::Integer:
        return Value{readIntegerBody()};
    case Marker::Double:
        return Value{readDoubleBody()};
    case Marker::String:
        return Value{std::string(readStringBody())};
    case Marker::Date:
        return Value{readDateBody()};
    case Marker::ByteArray: {
        const std::uint32_t header = readU29();
        if ((header & 1) == 0) {
            return resolve(header >> 1);
        }
        position_ = markerPosition + 1;
        Value value{ByteArray{readByteArrayBody()}};
        if (!replaying_) {
            slots_.back().value = value;
        }
        return value;
    }
    case Marker::Array:
        return readArray(markerPosition);
    case Marker::Object:
        return readObject(markerPosition);
    case Marker::VectorInt:
    case Marker::VectorUint:
    case Marker::VectorDouble:
    case Marker::VectorObject:
        return readVector(marker, markerPosition);
    default:
        skipBody(marker, markerPosition);
        return Value{};
    }
}

Value Reader::readObject(std::size_t)
{
    const Head head = readObjectHead();
    if (head.reference) {
        return resolve(static_cast<std::uint32_t>(head.slot));
    }
    const DepthGuard guard(*this);
    TraitsInfo& traits = *head.traits;
    if (!traits.generic) {
        Traits generic;
        generic.className = std::string(traits.className);
        for (const auto name : traits.sealedNames) {
            generic.sealedNames.emplace_back(name);
        }
        generic.dynamic = traits.dynamic;
        traits.generic = std::make_shared<const Traits>(std::move(generic));
    }
    Object object;
    object.traits = traits.generic;
    object.sealed.reserve(head.count);
    for (std::uint32_t i = 0; i < head.count; ++i) {
        object.sealed.push_back(readValue());
    }
    if (traits.dynamic) {
        while (const auto key = readDynamicKey()) {
            std::string name(*key);
            object.dynamic.emplace_back(std::move(name), readValue());
        }
    }
    Value value{std::move(object)};
    if (!replaying_) {
        slots_[head.slot].value = value;
    }
    closeSlot(head.slot);
    return value;
}

Value Reader::readArray(std::size_t markerPosition)
{
    const std::uint32_t header = readU29();
    if ((header & 1) == 0) {
        return resolve(header >> 1);
    }
    const std::size_t slot = newSlot(markerPosition);
    const DepthGuard guard(*this);
    Array array;
    while (true) {
        const std::string_view key = readStringBody();
        if (key.empty()) {
            break;
        }
        std::string name(key);
        array.associative.emplace_back(std::move(name), readValue());
    }
    const std::uint32_t count = header >> 1;
    need(count);
    array.dense.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        array.dense.push_back(readValue());
    }
    Value value{std::move(array)};
    if (!replaying_) {
        slots_[slot].value = value;
    }
    closeSlot(slot);
    return value;
}

Value Reader::readVector(Marker marker, std::size_t)
{
    const Head head = readVectorHead(marker);
    if (head.reference) {
        return resolve(static_cast<std::uint32_t>(head.slot));
    }
    Value value;
    switch (marker) {
    case Marker::VectorInt: {
        Vector<std::int32_t> vector{head.fixed, {}};
        vector.items.reserve(head.count);
        for (std::uint32_t i = 0; i < head.count; ++i) {
            vector.items.push_back(readVectorIntItem());
        }
        value = Value{std::move(vector)};
        break;
    }
    case Marker::VectorUint: {
        Vector<std::uint32_t> vector{head.fixed, {}};
        vector.items.reserve(head.count);
        for (std::uint32_t i = 0; i < head.count; ++i) {
            vector.items.push_back(readVectorUintItem());
        }
        value = Value{std::move(vector)};
        break;
    }
    case Marker::VectorDouble: {
        Vector<double> vector{head.fixed, {}};
        vector.items.reserve(head.count);
        for (std::uint32_t i = 0; i < head.count; ++i) {
            vector.items.push_back(readVectorDoubleItem());
        }
        value = Value{std::move(vector)};
        break;
    }
    default: {
        const DepthGuard guard(*this);
        ObjectVector vector{head.fixed, std::string(head.typeName), {}};
        vector.items.reserve(head.count);
        for (std::uint32_t i = 0; i < head.count; ++i) {
            vector.items.push_back(readValue());
        }
        value = Value{std::move(vector)};
        break;
    }
    }
    if (!replaying_) {
        slots_[head.slot].value = value;
    }
    closeSlot(head.slot);
    return value;
}

void Reader::skipValue()
{
    const std::size_t markerPosition = position_;
    skipBody(readMarker(), markerPosition);
}

void Reader::skipBody(Marker marker, std::size_t markerPosition)
{
    switch (marker) {
    case Marker::Undefined:
    case Marker::Null:
    case Marker::False:
    case Marker::True:
        return;
    case Marker::Integer:
        (void)readU29();
        return;
    case Marker::Double:
        need(8);
        position_ += 8;
        return;
    case Marker::String:
        (void)readStringBody();
        return;
    case Marker::Date:
        (void)readDateBody();
        return;
    case Marker::ByteArray: {
        const std::uint32_t header = readU29();
        if ((header & 1) == 0) {
            (void)referenced(header >> 1);
            return;
        }
        need(header >> 1);
        const std::size_t slot = newSlot(markerPosition);
        position_ += header >> 1;
        closeSlot(slot);
        return;
    }
    case Marker::Array: {
        const Head head = readArrayHead();
        if (!head.reference) {
            const DepthGuard guard(*this);
            for (std::uint32_t i = 0; i < head.count; ++i) {
                skipValue();
            }
            closeSlot(head.slot);
        }
        return;
    }
    case Marker::Object: {
        const Head head = readObjectHead();
        if (!head.reference) {
            const DepthGuard guard(*this);
            for (std::uint32_t i = 0; i < head.count; ++i) {
                skipValue();
            }
            if (head.traits->dynamic) {
                while (readDynamicKey()) {
                    skipValue();
                }
            }
            closeSlot(head.slot);
        }
        return;
    }
    case Marker::VectorInt:
    case Marker::VectorUint:
    case Marker::VectorDouble:
    case Marker::VectorObject: {
        const Head head = readVectorHead(marker);
        if (head.reference) {
            return;
        }
        if (marker == Marker::VectorObject) {
            const DepthGuard guard(*this);
            for (std::uint32_t i = 0; i < head.count; ++i) {
                skipValue();
            }
        } else {
            position_ += std::size_t{head.count} * (marker == Marker::VectorDouble ? 8 : 4);
        }
        closeSlot(head.slot);
        return;
    }
    case Marker::XmlDocument:
    case Marker::Xml:
        position_ = markerPosition;
        fail("XML values are not supported");
    case Marker::Dictionary:
        position_ = markerPosition;
        fail("dictionaries are not supported");
    }
    fail("unknown marker");
}

} // namespace vesk::engine::amf
