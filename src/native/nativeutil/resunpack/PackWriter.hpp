#pragma once
// Writes a resource pack to a seekable stream: entries as they are given, then the header with
// the totals at finish(). Refuses what a reader refuses: unsafe or repeated names, deletions in
// a full pack, totals past the caps.

#include "native/nativeutil/resunpack/PackFormat.hpp"

#include <cstdint>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace vesk::native::resunpack {

class PackWriter {
public:
    // out must be seekable and outlive the writer; the header's place is kept at its position.
    PackWriter(std::ostream& out, PackKind kind, std::uint32_t version);

    // A whole file. LZ4 chunks that do not shrink are kept as plain chunks.
    void put(std::string_view name, std::span<const std::uint8_t> plain, PutMethod method = PutMethod::Lz4);
    // A file or directory tree that the diff removes.
    void remove(std::string_view name);
    // Writes the header; returns the pack's length. The writer takes nothing after it.
    std::uint64_t finish();

private:
    void claim(std::string_view name);
    void write(std::span<const std::uint8_t> bytes);

    std::ostream& out_;
    std::ostream::pos_type start_;
    PackHeader header_;
    std::set<std::string, std::less<>> names_;
    bool finished_ = false;
};

} // namespace vesk::native::resunpack
