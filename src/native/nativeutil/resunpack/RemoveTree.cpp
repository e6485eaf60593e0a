/*
 * Deletes a tree depth first through directory descriptors. path() splits an absolute path into
 * parent and last name, and at() removes that name, calling itself for each child of a directory.
 * Working relative to open descriptors means that a directory renamed meanwhile does not lead the
 * removal elsewhere.
 */
#include "native/nativeutil/resunpack/RemoveTree.hpp"

#include "native/nativeutil/resunpack/detail/Fd.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace vesk::native::resunpack {
namespace {

// The names in a directory, "." and ".." left out; reading first keeps removal off the stream.
int listNames(int fd, std::vector<std::string>& names)
{
    // closedir() closes the descriptor it was given, so the stream gets a duplicate and the caller
    // keeps its own.
    const int copy = ::dup(fd);
    if (copy < 0) {
        return errno;
    }
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        const int error = errno;
        ::close(copy);
        return error;
    }
    // readdir() returns null both at the end and on failure; only errno tells them apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    const int error = errno;
    ::closedir(dir);
    return error;
}

} // namespace

int RemoveTree::at(int dirFd, const char* name)
{
    struct stat info {};
    if (::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (!S_ISDIR(info.st_mode)) {
        return ::unlinkat(dirFd, name, 0) == 0 || errno == ENOENT ? 0 : errno;
    }
    const detail::Fd dir(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) {
        return errno;
    }
    std::vector<std::string> names;
    int first = listNames(dir.get(), names);
    // A failing child does not stop its siblings; the first error is kept, and the directory
    // itself is then left in place.
    for (const auto& child : names) {
        const int error = at(dir.get(), child.c_str());
        first = first != 0 ? first : error;
    }
    if (first != 0) {
        return first;
    }
    return ::unlinkat(dirFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT ? 0 : errno;
}

int RemoveTree::path(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    if (trimmed.empty() || trimmed.front() != '/' || trimmed == "/") {
        return EINVAL;
    }
    const auto slash = trimmed.rfind('/');
    const std::string parent = slash == 0 ? "/" : trimmed.substr(0, slash);
    // "/a/b/" is trimmed and split into parent "/a" and leaf "b". Links in the parent are
    // followed, but a link at the leaf is removed itself.
    const std::string leaf = trimmed.substr(slash + 1);
    if (leaf == "." || leaf == "..") {
        return EINVAL;
    }
    const detail::Fd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        return errno == ENOENT ? 0 : errno;
    }
    return at(dir.get(), leaf.c_str());
}

} // namespace vesk::native::resunpack
