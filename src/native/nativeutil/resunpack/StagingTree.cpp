/*
 * Builds a resource tree in a staging directory as pack entries arrive, then puts it in place.
 * Each put runs through begin, data and end on one open file, and its name is kept in a list;
 * deletes are only noted. moveInto syncs the staged folders first, then either swaps the whole
 * tree or moves files one by one and applies the deletes. Folders are walked one segment at a time
 * through directory descriptors, and the last folder stays cached, as neighbouring entries often
 * share one.
 */
#include "native/nativeutil/resunpack/StagingTree.hpp"

#include "native/nativeutil/resunpack/PackError.hpp"
#include "native/nativeutil/resunpack/RemoveTree.hpp"
#include "native/nativeutil/resunpack/ResunpackCodes.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace vesk::native::resunpack {
namespace {

// Takes the error as an argument because later calls, even building the message, could change
// errno.
[[noreturn]] void writeFailed(int error, const std::string& what)
{
    // A used-up quota counts as a full disk: EDQUOT gives NO_SPACE just like ENOSPC, while EACCES
    // or EIO gives WRITE_FAILED.
    const int level = error == ENOSPC || error == EDQUOT ? parse::NO_SPACE : parse::WRITE_FAILED;
    throw PackError(PARSE_ERROR, level, "unpack: " + what + ": " + std::strerror(error));
}

std::string leafOf(const std::string& name)
{
    return name.substr(name.rfind('/') + 1);
}

// O_NOFOLLOW guards only the last path component, so callers pass a single segment. On failure the
// result is empty and errno still tells why, which parentOf relies on.
detail::Fd openDir(int at, const char* name)
{
    return detail::Fd(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

} // namespace

StagingTree::StagingTree(std::string staging, WriteFunction write, SyncFunction sync)
    : staging_(std::move(staging)), write_(std::move(write)), sync_(std::move(sync)),
      root_(::open(staging_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
{
    if (!root_) {
        writeFailed(errno, "open staging");
    }
    if (!write_) {
        write_ = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); };
    }
    if (!sync_) {
        sync_ = [](int fd) { return ::fsync(fd); };
    }
}

void StagingTree::sync(int fd, const std::string& what) const
{
    // EINVAL: a file system that has nothing to sync.
    if (sync_(fd) != 0 && errno != EINVAL) {
        writeFailed(errno, "sync " + what);
    }
}

// The set gathers every leading folder once: "a/b/c.txt" and "a/d.txt" give "a" and "a/b". A name
// without a slash adds nothing, since its folder is the root.
void StagingTree::syncFolders(const detail::Fd& root, const std::vector<std::string>& names,
                              const std::string& what) const
{
    std::set<std::string> folders;
    for (const auto& name : names) {
        for (auto slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
            folders.insert(name.substr(0, slash));
        }
    }
    // The root is synced even when no name was given.
    sync(root.get(), what);
    for (const auto& folder : folders) {
        detail::Fd current;
        std::size_t start = 0;
        while (start <= folder.size()) {
            const auto end = std::min(folder.find('/', start), folder.size());
            current =
                openDir(current ? current.get() : root.get(), folder.substr(start, end - start).c_str());
            // A folder may be gone by now, for instance through a delete; there is then nothing to
            // sync and the next one is tried.
            if (!current) {
                break;
            }
            start = end + 1;
        }
        if (current) {
            sync(current.get(), what + "/" + folder);
        }
    }
}

// Walks from root to the folder, making what is missing. The returned descriptor is borrowed from
// root or from cached: the caller must not close it, and a later call with the same cache may
// replace it.
int StagingTree::parentOf(const detail::Fd& root, const std::string& name, bool replaceInWay,
                          std::string& cachedPath, detail::Fd& cached)
{
    const auto slash = name.rfind('/');
    if (slash == std::string::npos) {
        return root.get();
    }
    const std::string folder = name.substr(0, slash);
    // The path alone is not enough for a hit: moveInto closes the cached folder but leaves its
    // path behind.
    if (cached && cachedPath == folder) {
        return cached.get();
    }
    detail::Fd current;
    std::size_t start = 0;
    // For "a/b", of size 3, end is 1 and then 3, which opens "a" and "b"; start becomes 4 and the
    // loop ends.
    while (start <= folder.size()) {
        const auto end = std::min(folder.find('/', start), folder.size());
        const std::string segment = folder.substr(start, end - start);
        const int at = current ? current.get() : root.get();
        detail::Fd next = openDir(at, segment.c_str());
        // A file or link stands where a folder is needed. It is unlinked, and errno is set to
        // ENOENT so that the next branch makes the folder.
        if (!next && (errno == ENOTDIR || errno == ELOOP) && replaceInWay) {
            if (::unlinkat(at, segment.c_str(), 0) != 0) {
                writeFailed(errno, "remove " + segment);
            }
            errno = ENOENT;
        }
        if (!next && errno == ENOENT) {
            // EEXIST is no failure here, since the open that follows decides whether what exists
            // is a folder.
            if (::mkdirat(at, segment.c_str(), 0755) != 0 && errno != EEXIST) {
                writeFailed(errno, "make folder " + segment);
            }
            next = openDir(at, segment.c_str());
        }
        // In staging this means that the pack contradicts itself, such as an entry "a" followed by
        // "a/b".
        if (!next && (errno == ENOTDIR || errno == ELOOP)) {
            throw PackError(PARSE_ERROR, parse::NAME_CONFLICT,
                            "unpack: a file where a folder is needed: " + name);
        }
        if (!next) {
            writeFailed(errno, "open folder " + segment);
        }
        current = std::move(next);
        start = end + 1;
    }
    // The cache changes only after the whole walk worked, so path and descriptor match after a
    // failed one too.
    cachedPath = folder;
    cached = std::move(current);
    return cached.get();
}

// O_EXCL makes a second put of the same name fail, and also a put of "a" once "a/b" has made a
// folder there.
void StagingTree::onPutBegin(const EntryRecord& record)
{
    const int parent = parentOf(root_, record.name, false, cachedPath_, cachedDir_);
    const std::string leaf = leafOf(record.name);
    file_.reset(::openat(parent, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file_ && errno == EEXIST) {
        throw PackError(PARSE_ERROR, parse::NAME_CONFLICT, "unpack: a name given twice: " + record.name);
    }
    if (!file_) {
        writeFailed(errno, "create " + record.name);
    }
    // Kept only once the file exists. The last name also serves the error messages of the data and
    // end steps.
    puts_.push_back(record.name);
}

void StagingTree::onPutData(std::span<const std::uint8_t> plain)
{
    // A write may take only part of the bytes: if 4096 of 10000 are written, the loop goes on with
    // the remaining 5904.
    while (!plain.empty()) {
        const ssize_t written = write_(file_.get(), plain.data(), plain.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes sets no errno and would loop forever, so it is treated as a full
        // disk.
        if (written <= 0) {
            writeFailed(written < 0 ? errno : ENOSPC, "write " + puts_.back());
        }
        plain = plain.subspan(static_cast<std::size_t>(written));
    }
}

void StagingTree::onPutEnd()
{
    sync(file_.get(), puts_.back());
    if (const int error = file_.close(); error != 0) {
        writeFailed(error, "close " + puts_.back());
    }
}

// Expects that every put has ended. The staged folders are synced before the first rename, so that
// no name in the resource directory leads to an entry not yet on disk.
void StagingTree::moveInto(const std::string& base)
{
    file_.reset();
    cachedDir_.reset();
    syncFolders(root_, puts_, "the staged folders");
    if (kind_ == PackKind::Full) {
        swapWith(base);
    } else {
        moveFilesInto(base);
    }
}

// Replaces the whole tree by renaming directories, so files absent from the pack vanish with the
// old tree and the noted deletes are not needed.
void StagingTree::swapWith(const std::string& base)
{
    // Staging and base share their parent folder, which the move changes.
    const std::string parentPath = base.substr(0, base.rfind('/'));
    // Opened before anything moves, so a failure here leaves both trees untouched. For "/res" the
    // cut leaves an empty path, which stands for "/".
    const detail::Fd parent(
        ::open(parentPath.empty() ? "/" : parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) {
        writeFailed(errno, "open the resource directory's parent");
    }
    // The exchange is atomic and needs both directories to exist. Afterwards the staging path
    // holds the old tree.
    if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, base.c_str(), RENAME_EXCHANGE) == 0) {
        sync(parent.get(), "the resource directory's parent");
        return;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        writeFailed(errno, "swap in the new tree");
    }
    // A file system without exchange: the old tree moves aside, the new one into its place.
    const std::string old = staging_ + ".old";
    if (::rename(base.c_str(), old.c_str()) != 0) {
        writeFailed(errno, "move the old tree aside");
    }
    if (::rename(staging_.c_str(), base.c_str()) != 0) {
        // Saved first, because the rename that puts the old tree back may overwrite errno.
        const int error = errno;
        (void)::rename(old.c_str(), base.c_str());
        writeFailed(error, "move the new tree in");
    }
    // The old tree is deleted only after the new one's place is synced. A failed removal is
    // ignored, as the new tree is already in use.
    sync(parent.get(), "the resource directory's parent");
    (void)RemoveTree::path(old);
}

// Replaces or adds the staged files and leaves the rest of base alone. Source and target need
// separate caches, since both descriptors are in use at once.
void StagingTree::moveFilesInto(const std::string& base)
{
    const detail::Fd target(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target) {
        writeFailed(errno, "open the resource directory");
    }
    std::string fromPath;
    detail::Fd fromDir;
    std::string toPath;
    detail::Fd toDir;
    for (const auto& name : puts_) {
        const int from = parentOf(root_, name, false, fromPath, fromDir);
        // In the target a file or link may give way to a folder, as an older tree can have a
        // different shape.
        const int to = parentOf(target, name, true, toPath, toDir);
        const std::string leaf = leafOf(name);
        if (::renameat(from, leaf.c_str(), to, leaf.c_str()) == 0) {
            continue;
        }
        // These errors mean that something of another kind, such as a folder, holds the name. It
        // is removed and the rename tried once more; other errors end the move.
        if (errno != EISDIR && errno != ENOTEMPTY && errno != EEXIST && errno != ENOTDIR) {
            writeFailed(errno, "move in " + name);
        }
        if (const int error = RemoveTree::at(to, leaf.c_str()); error != 0) {
            writeFailed(error, "remove " + name);
        }
        if (::renameat(from, leaf.c_str(), to, leaf.c_str()) != 0) {
            writeFailed(errno, "move in " + name);
        }
    }
    // Deletes come after the moves, so a name both put and deleted ends up absent.
    applyDeletes(target);
    std::vector<std::string> changed = puts_;
    changed.insert(changed.end(), deletes_.begin(), deletes_.end());
    syncFolders(target, changed, "the resource directory");
}

// Walks without making folders: for "a/b/c" it opens "a", then "b", and removes "c" there. If a
// folder on the way can't be opened, the name is skipped.
void StagingTree::applyDeletes(const detail::Fd& base)
{
    for (const auto& name : deletes_) {
        detail::Fd current;
        bool present = true;
        std::size_t start = 0;
        for (auto slash = name.find('/'); slash != std::string::npos; slash = name.find('/', start)) {
            const std::string segment = name.substr(start, slash - start);
            current = openDir(current ? current.get() : base.get(), segment.c_str());
            if (!current) {
                present = false;
                break;
            }
            start = slash + 1;
        }
        if (!present) {
            continue;
        }
        const std::string leaf = name.substr(start);
        if (const int error = RemoveTree::at(current ? current.get() : base.get(), leaf.c_str());
            error != 0) {
            writeFailed(error, "delete " + name);
        }
    }
}

} // namespace vesk::native::resunpack
