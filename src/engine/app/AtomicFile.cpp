/*
 * Replaces a file through a TempFile, whose destructor closes the descriptor and unlinks the
 * temporary path on each exit before commit(). write() creates the file, sets its mode, writes,
 * flushes, closes, renames and commits, in that order. A failing step goes to fail(), which throws
 * with the text of errno.
 */
#include "engine/app/AtomicFile.hpp"

#include "engine/app/Error.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace vesk::engine {
namespace {

// Closes the descriptor and removes the temporary file unless the write was committed.
class TempFile {
public:
    explicit TempFile(std::string pattern) : path_(std::move(pattern)) { fd_ = ::mkstemp(path_.data()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        closeFd();
        if (!committed_) {
            ::unlink(path_.c_str());
        }
    }
    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] const std::string& path() const { return path_; }
    bool closeFd()
    {
        const bool ok = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }
    void commit() { committed_ = true; }

private:
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};

[[noreturn]] void fail(const std::string& step, const std::filesystem::path& path)
{
    throw Error("Cannot " + step + " " + path.string() + ": " + std::strerror(errno));
}

void syncDirectory(const std::filesystem::path& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is not reported, because the new content is already in place under its final
    // name.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void AtomicFile::write(const std::filesystem::path& path, std::string_view bytes, std::filesystem::perms mode)
{
    const auto directory = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string tempName(".");
    tempName.append(path.filename().string()).append(".tmp.XXXXXX");
    TempFile temp((directory / tempName).string());
    if (temp.fd() < 0) {
        fail("create a temporary file for", path);
    }
    // mkstemp creates the file for its owner only; fchmod then applies the wanted mode exactly,
    // without the umask.
    if (::fchmod(temp.fd(), static_cast<mode_t>(mode & std::filesystem::perms::mask)) != 0) {
        fail("set the permissions of", path);
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const auto n = ::write(temp.fd(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("write", path);
        }
        // A write may take fewer bytes than offered: if 4096 of 10000 are taken, the next round
        // offers the remaining 5904.
        written += static_cast<std::size_t>(n);
    }
    // Without this flush the rename could reach the disk before the data, and a crash would leave
    // an incomplete target.
    if (::fsync(temp.fd()) != 0) {
        fail("flush", path);
    }
    if (!temp.closeFd()) {
        fail("close", path);
    }
    if (::rename(temp.path().c_str(), path.c_str()) != 0) {
        fail("replace", path);
    }
    temp.commit();
    syncDirectory(directory);
}

} // namespace vesk::engine
