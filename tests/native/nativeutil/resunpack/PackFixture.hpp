/*
 * Offers two ways to get pack bytes. makePack goes through PackWriter and gives well-formed packs;
 * Crafted joins encoded records itself and keeps the header totals in step, so a test can bend one
 * field and leave the rest consistent.
 */
#pragma once
// Packs made in the test with the shared writer, as the bytes a server sends.

#include "native/nativeutil/resunpack/PackWriter.hpp"

#include <functional>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace vesk::testing {

// Puts come first, in name order because of the map, then the deletes. Deletes need a Diff pack,
// since the writer throws on a remove in a Full one.
inline std::string makePack(native::resunpack::PackKind kind, std::uint32_t version,
                            const std::map<std::string, std::string>& files,
                            const std::vector<std::string>& deletes = {})
{
    std::stringstream out;
    native::resunpack::PackWriter writer(out, kind, version);
    for (const auto& [name, content] : files) {
        writer.put(name, {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
    }
    for (const auto& name : deletes) {
        writer.remove(name);
    }
    (void)writer.finish();
    return out.str();
}

// A pack built record by record, for the faults that the writer refuses to make. Puts are
// stored plain; totals follow the records unless a tweak changes them.
struct Crafted {
    native::resunpack::PackHeader header;
    native::Bytes entries;

    explicit Crafted(native::resunpack::PackKind kind = native::resunpack::PackKind::Full)
    {
        header.kind = kind;
    }

    // The tweak runs before encoding, so the record's checksum covers the changed fields. The
    // content and totals keep the real size: a record that claims 1000 bytes for "ab" still adds
    // 2.
    Crafted& put(const std::string& name, const std::string& content,
                 const std::function<void(native::resunpack::EntryRecord&)>& tweak = {})
    {
        const std::span<const std::uint8_t> plain(reinterpret_cast<const std::uint8_t*>(content.data()),
                                                  content.size());
        native::resunpack::EntryRecord record;
        record.name = name;
        record.method = native::resunpack::PutMethod::Stored;
        record.plainSize = plain.size();
        record.storedSize = plain.size();
        record.contentHash = native::resunpack::xxhash32(plain);
        if (tweak) {
            tweak(record);
        }
        append(native::resunpack::encodeRecord(record));
        entries.insert(entries.end(), plain.begin(), plain.end());
        header.totalPlain += plain.size();
        ++header.entryCount;
        return *this;
    }
    // The bytes are not parsed, so the caller says how much plain data and how many entries they
    // add to the totals.
    Crafted& raw(const native::Bytes& bytes, std::uint64_t plain = 0, std::uint32_t count = 1)
    {
        append(bytes);
        header.totalPlain += plain;
        header.entryCount += count;
        return *this;
    }
    // Leaves the totals alone; use it for the stored data that follows a raw record.
    void append(const native::Bytes& bytes) { entries.insert(entries.end(), bytes.begin(), bytes.end()); }

    [[nodiscard]] native::Bytes
    bytes(const std::function<void(native::resunpack::PackHeader&)>& tweak = {}) const
    {
        // Works on a copy, so bytes() can be called again with another tweak. The length is filled
        // in first, so the tweak can override it.
        auto h = header;
        h.packLength = native::resunpack::kHeaderSize + entries.size();
        if (tweak) {
            tweak(h);
        }
        auto out = native::resunpack::encodeHeader(h);
        out.insert(out.end(), entries.begin(), entries.end());
        return out;
    }
    [[nodiscard]] std::string text() const
    {
        const auto all = bytes();
        return std::string(all.begin(), all.end());
    }
};

} // namespace vesk::testing
