#pragma once
// Reads a resource pack as its bytes arrive, in pieces of any size, and hands each entry to a
// sink: a put as its name, then its plain bytes, then its end once the checksum matched; a
// delete as its name. Memory stays bounded by one chunk whatever the pack's size. Every fault
// is a PackError with the unpacker's code and level; nothing past a refused record reaches the
// sink.

#include "native/common/Bytes.hpp"
#include "native/nativeutil/resunpack/PackFormat.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace vesk::native::resunpack {

class IPackSink {
public:
    virtual ~IPackSink() = default;
    virtual void onHeader(const PackHeader& /*header*/) {}
    virtual void onPutBegin(const EntryRecord& record) = 0;
    virtual void onPutData(std::span<const std::uint8_t> plain) = 0;
    virtual void onPutEnd() = 0;
    virtual void onDelete(const std::string& name) = 0;
};

class PackReader {
public:
    // sink must outlive the reader.
    explicit PackReader(IPackSink& sink);

    // The length that the transport announced (Content-Length); the header's pack length must
    // equal it. Call before the header is fed.
    void expectLength(std::uint64_t length) { expected_ = length; }
    // Reads the next bytes of the pack.
    void feed(std::span<const std::uint8_t> bytes);
    // The stream ended cleanly here: refuses a pack that is not complete.
    void finish() const;

    [[nodiscard]] bool complete() const { return state_ == State::Done; }
    [[nodiscard]] std::uint64_t consumed() const { return consumed_; }
    [[nodiscard]] const std::optional<PackHeader>& header() const { return header_; }

private:
    enum class State { Header, RecordPrefix, Record, StoredData, ChunkHead, ChunkBody, Done };

    // Moves up to `want` bytes of input into buffer_; true once it holds `want` bytes.
    bool gather(std::span<const std::uint8_t>& input, std::size_t want);
    void readHeader();
    void readRecordPrefix();
    void readRecord();
    void readChunkHead();
    void takeStored(std::span<const std::uint8_t>& input);
    void takeChunkBody(std::span<const std::uint8_t>& input);
    void emitPlain(std::span<const std::uint8_t> plain);
    void endEntry();
    void endPut();
    void nextEntryOrDone();
    void take(std::span<const std::uint8_t>& input, std::size_t count);

    IPackSink& sink_;
    State state_ = State::Header;
    std::optional<std::uint64_t> expected_;
    std::optional<PackHeader> header_;
    Bytes buffer_;
    Bytes plain_;
    std::size_t want_ = kHeaderSize;
    std::uint64_t consumed_ = 0;
    std::uint32_t entriesSeen_ = 0;
    std::uint64_t plainSeen_ = 0;
    EntryKind entryKind_ = EntryKind::Put;
    EntryRecord entry_;
    std::uint64_t storedLeft_ = 0;
    std::uint64_t plainLeft_ = 0;
    std::uint32_t chunkLength_ = 0;
    bool chunkRaw_ = false;
    std::uint64_t chunkPlain_ = 0;
    struct HashState;
    struct HashDeleter {
        void operator()(HashState* state) const;
    };
    std::unique_ptr<HashState, HashDeleter> hash_;
};

} // namespace vesk::native::resunpack
