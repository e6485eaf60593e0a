#pragma once
// Bounded AMF3 reader over a caller-owned buffer. Keeps the string, trait and object
// reference tables; refuses externalizable traits, XML, dictionaries, references to entries
// not read yet or still open, and nesting beyond MAX_DEPTH. Strings are views into the buffer.

#include "engine/amf/Marker.hpp"
#include "engine/amf/Value.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::engine::amf {

class Reader {
public:
    static constexpr int MAX_DEPTH = 64;

    // Traits as read; cacheKey and cache let a schema reader keep its member mapping per trait.
    struct TraitsInfo {
        std::string_view className;
        std::vector<std::string_view> sealedNames;
        bool dynamic = false;
        std::shared_ptr<const Traits> generic;
        const void* cacheKey = nullptr;
        std::vector<std::int16_t> cache;
    };

    // The start of an object, array or vector: a reference to an earlier one, or a new one whose
    // body follows. A new one stays open until closeSlot.
    struct Head {
        std::size_t slot = 0;
        bool reference = false;
        std::uint32_t count = 0; // dense items of an array, items of a vector, sealed names of an object
        bool fixed = false;
        std::string_view typeName;
        TraitsInfo* traits = nullptr;
    };

    // Counts one level of nesting for as long as it lives.
    class DepthGuard {
    public:
        explicit DepthGuard(Reader& reader);
        ~DepthGuard();
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        Reader& reader_;
    };

    // Reads a referenced entry again from its own bytes: while it lives the reader sits at the
    // entry's marker and adds nothing to its tables.
    class Replay {
    public:
        Replay(Reader& reader, std::size_t slot);
        ~Replay();
        Replay(const Replay&) = delete;
        Replay& operator=(const Replay&) = delete;

    private:
        Reader& reader_;
        std::size_t position_;
        bool wasReplaying_;
        std::size_t strings_;
        std::size_t traits_;
        std::size_t slots_;
    };

    explicit Reader(std::span<const std::uint8_t> bytes);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    [[nodiscard]] Value readValue();
    // Walks one value, checking every marker, length and reference, and builds nothing.
    void skipValue();
    void expectEnd() const;
    [[nodiscard]] bool atEnd() const { return position_ == bytes_.size(); }
    [[nodiscard]] std::size_t position() const { return position_; }

    [[nodiscard]] Marker readMarker();
    [[nodiscard]] std::int32_t readIntegerBody();
    [[nodiscard]] double readDoubleBody();
    [[nodiscard]] std::string_view readStringBody();
    [[nodiscard]] Date readDateBody();
    [[nodiscard]] std::vector<std::uint8_t> readByteArrayBody();
    [[nodiscard]] Head readObjectHead();
    // Reads the count and skips the associative part, leaving the dense items next.
    [[nodiscard]] Head readArrayHead();
    [[nodiscard]] Head readVectorHead(Marker marker);
    [[nodiscard]] std::int32_t readVectorIntItem();
    [[nodiscard]] std::uint32_t readVectorUintItem();
    [[nodiscard]] double readVectorDoubleItem();
    // The next dynamic member name, or nullopt at the closing empty name.
    [[nodiscard]] std::optional<std::string_view> readDynamicKey();
    void closeSlot(std::size_t slot);
    void shareSlot(std::size_t slot, std::shared_ptr<const void> typed, const void* kind);
    // What shareSlot stored for that slot under that kind, or null.
    [[nodiscard]] std::shared_ptr<const void> sharedAt(std::size_t slot, const void* kind) const;

    [[noreturn]] void fail(const std::string& what) const;

private:
    struct Slot {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t strings = 0;
        std::size_t traits = 0;
        bool open = true;
        Value value;
        std::shared_ptr<const void> typed;
        const void* kind = nullptr;
    };

    std::uint8_t byte();
    std::uint32_t readU29();
    void need(std::size_t count) const;
    std::size_t newSlot(std::size_t markerPosition);
    const Slot& referenced(std::uint32_t index) const;
    bool isReference(std::uint32_t header, Head& head) const;
    void addString(std::string_view text);
    TraitsInfo& readTraits(std::uint32_t header);
    Value readObject(std::size_t markerPosition);
    Value readArray(std::size_t markerPosition);
    Value readVector(Marker marker, std::size_t markerPosition);
    Value resolve(std::uint32_t index);
    void skipBody(Marker marker, std::size_t markerPosition);

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    int depth_ = 0;
    std::size_t replayBudget_;
    bool replaying_ = false;
    std::size_t replayStrings_ = 0;
    std::size_t replayTraits_ = 0;
    std::size_t replaySlots_ = 0;
    std::vector<std::string_view> strings_;
    std::deque<TraitsInfo> traits_;
    std::vector<Slot> slots_;
};

} // namespace vesk::engine::amf
