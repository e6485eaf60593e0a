/*
 * Reads a regular file whole into memory and turns its bytes into result fields according to the
 * load type. load chains readFile and decode, and skips decoding when reading failed; decode also
 * works alone on bytes that came from elsewhere, as HttpLoader uses it. Failures are written into
 * the LoadContent through fail rather than thrown, including running out of memory.
 */
#include "native/nativeutil/FileLoader.hpp"

#include "native/nativeutil/JpegDecoder.hpp"
#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::native {
namespace {

// Owns the descriptor, so every early return in readFile closes it; copying is disabled because
// two owners would close it twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

// cerrno is left untouched when there is no system error to record, as for a file over the size
// limit.
void fail(LoadContent& content, NativeError error, int systemError = 0)
{
    content.errorNumber = toInt(error);
    content.cerrtype = 0;
    if (systemError != 0) {
        content.cerrno = systemError;
    }
}

void setImage(BgraImage&& image, LoadContent& content)
{
    content.width = static_cast<int>(image.width);
    content.height = static_cast<int>(image.height);
    content.scale = image.scale;
    content.data = std::move(image.pixels);
}

} // namespace

bool FileLoader::readFile(const std::string& path, Bytes& out, LoadContent& failure)
{
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        fail(failure, NativeError::FileOpen, errno);
        return false;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        fail(failure, NativeError::FileOpen, errno);
        return false;
    }
    // A directory can be opened read-only without error, so the type is checked here; other
    // non-regular files get the same EISDIR.
    if (!S_ISREG(info.st_mode)) {
        fail(failure, NativeError::FileOpen, EISDIR);
        return false;
    }
    // Checked before the buffer is sized, so that an oversized file costs no allocation; exactly
    // 256 MiB still passes.
    if (static_cast<std::uint64_t>(info.st_size) > kMaxFileSize) {
        fail(failure, NativeError::FileTooLarge);
        return false;
    }
    try {
        out.resize(static_cast<std::size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        fail(failure, NativeError::OutOfMemory);
        return false;
    }
    // read may return fewer bytes than asked, so the loop continues from done. Bytes appended to
    // the file after fstat are not read.
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::read(file.get(), out.data() + done, out.size() - done);
        // A signal interrupted the call before it read anything; the same read is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fail(failure, NativeError::FileRead, errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    // If the file shrank after fstat, the tail of the buffer was never written; this cuts it off.
    out.resize(done);
    return true;
}

void FileLoader::decode(LoadType type, Bytes&& file, LoadContent& content)
{
    NativeError error = NativeError::None;
    try {
        switch (type) {
        case LoadType::Compressed:
        case LoadType::HttpZ: {
            Bytes plain;
            error = ZContainer::read(file, plain);
            content.data = std::move(plain);
            break;
        }
        case LoadType::Rqz:
        case LoadType::Jpeg: {
            BgraImage image;
            error =
                type == LoadType::Rqz ? RqzContainer::read(file, image) : JpegDecoder::decode(file, image);
            // The image fields are filled only on success, so a failed decode leaves width, height
            // and scale as they were.
            if (error == NativeError::None) {
                setImage(std::move(image), content);
            }
            break;
        }
        case LoadType::Raw:
        case LoadType::HttpRaw:
            content.data = std::move(file);
            break;
        }
    } catch (const std::bad_alloc&) {
        error = NativeError::OutOfMemory;
    }
    // The container case stores its output before the error is looked at, so partial data has to
    // be dropped here.
    if (error != NativeError::None) {
        content.data.clear();
        fail(content, error);
    }
}

LoadContent FileLoader::load(const std::string& path, LoadType type)
{
    LoadContent content;
    Bytes file;
    if (readFile(path, file, content)) {
        decode(type, std::move(file), content);
    }
    return content;
}

} // namespace vesk::native
