#pragma once
// The pack sink of the unpacker: writes each put as a new file in a staging directory, creating
// its folders, never following a link, and keeps the names. Once the pack is checked whole,
// moveInto puts the staged tree in place of (full pack) or into (diff) the resource directory.
// Each file is synced to disk before it is closed, the staged folders before the move, and the
// folders that the move changed before moveInto returns: once it has, a power cut leaves the new
// files in place. Write failures are PackErrors: "3" for a full disk, "4" for any other.

#include "native/nativeutil/resunpack/PackReader.hpp"
#include "native/nativeutil/resunpack/detail/Fd.hpp"

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace vesk::native::resunpack {

// Writes bytes to a file; ::write unless a test puts a failure in.
using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
// Syncs a file or folder to disk, 0 or -1 with errno; ::fsync unless a test watches it.
using SyncFunction = std::function<int(int fd)>;

class StagingTree final : public IPackSink {
public:
    // staging: an empty directory of ours on the file system of the resource directory.
    StagingTree(std::string staging, WriteFunction write, SyncFunction sync = {});

    void onHeader(const PackHeader& header) override { kind_ = header.kind; }
    void onPutBegin(const EntryRecord& record) override;
    void onPutData(std::span<const std::uint8_t> plain) override;
    void onPutEnd() override;
    void onDelete(const std::string& name) override { deletes_.push_back(name); }

    // Moves the staged files into base. Staging is left empty or holding the
    // old tree, for the caller to remove.
    void moveInto(const std::string& base);

private:
    // The directory that holds `name`'s last segment, under root, made as needed.
    [[nodiscard]] int parentOf(const detail::Fd& root, const std::string& name, bool replaceInWay,
                               std::string& cachedPath, detail::Fd& cached);
    void swapWith(const std::string& base);
    void moveFilesInto(const std::string& base);
    void applyDeletes(const detail::Fd& base);
    void sync(int fd, const std::string& what) const;
    // Syncs root and, below it, every folder that holds one of names (those still there).
    void syncFolders(const detail::Fd& root, const std::vector<std::string>& names,
                     const std::string& what) const;

    std::string staging_;
    WriteFunction write_;
    SyncFunction sync_;
    detail::Fd root_;
    detail::Fd file_;
    std::string cachedPath_;
    detail::Fd cachedDir_;
    PackKind kind_ = PackKind::Full;
    std::vector<std::string> puts_;
    std::vector<std::string> deletes_;
};

} // namespace vesk::native::resunpack
