/*
 * Finds out which files were opened below some directories and reads such files again with as
 * little work around the decoders as possible. An OpenedFiles must exist before the opens it
 * should see, and collect() is called after them. readBare() then takes one path at a time, loads
 * the whole file into memory and picks a decoder by the extension. Decoded pixels and XML trees
 * are dropped at once; what comes back is a byte count, which a caller can add up.
 */
#pragma once
// The baselines of the load benchmarks: the files a load opened, watched with inotify, read again
// with the bare readers alone: LZ4 for the "z" containers and the RQZ layout, pugixml for their
// XML and for plain XML, libjpeg and libpng for the pictures, plain reads for the rest. Decoded
// pixels go to buffers that are not cleared first.

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <lz4.h>
#include <png.h>
#include <pugixml.hpp>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vesk::bench {

// A file that cannot be opened gives an empty string, not an error.
inline std::string readWholeFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The files opened below some directories while it watches.
class OpenedFiles {
public:
    // An inotify watch does not reach into subdirectories, so each directory found now gets its
    // own; one created later is not watched. IN_NONBLOCK lets collect() stop at an empty queue
    // instead of waiting for the next open.
    explicit OpenedFiles(const std::vector<std::filesystem::path>& roots)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const auto& root : roots) {
            watch(root);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
                if (entry.is_directory()) {
                    watch(entry.path());
                }
            }
        }
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;
    ~OpenedFiles() { ::close(fd_); }

    // Empties the event queue into files_ and returns a copy of it. The set keeps a file opened
    // several times once, and a second call returns the earlier files too.
    [[nodiscard]] std::set<std::filesystem::path> collect()
    {
        // Aligned because the events are read in place through a cast pointer.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const auto length = ::read(fd_, buffer, sizeof buffer);
            if (length <= 0) {
                break;
            }
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // An event without a name concerns the watched directory itself, and IN_ISDIR
                // marks a subdirectory; neither is a file to read again.
                if (event->len > 0 && (event->mask & IN_ISDIR) == 0) {
                    files_.insert(dirs_[event->wd] / event->name);
                }
                // Events vary in length: a 16-byte header with a 16-byte name field puts the next
                // one 32 bytes on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return files_;
    }

private:
    void watch(const std::filesystem::path& dir)
    {
        // An event carries only its watch number and a name within that directory, so the map is
        // needed to rebuild the full path.
        dirs_[inotify_add_watch(fd_, dir.c_str(), IN_OPEN)] = dir;
    }

    int fd_;
    std::map<int, std::filesystem::path> dirs_;
    std::set<std::filesystem::path> files_;
};

namespace detail {

// The plain bytes of an LZ4 block, in a buffer that is not cleared first, as a decoder needs.
struct PlainBlock {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

// The block runs from headerSize to the end of `bytes`, so headerSize must not exceed its length.
// plainSize is the room for the output: if the block is damaged or needs more, LZ4 returns a
// negative number and the size becomes 0.
inline PlainBlock lz4Block(const std::string& bytes, std::size_t headerSize, std::size_t plainSize)
{
    PlainBlock plain{std::make_unique_for_overwrite<char[]>(plainSize), 0};
    const int written =
        LZ4_decompress_safe(bytes.data() + headerSize, plain.bytes.get(),
                            static_cast<int>(bytes.size() - headerSize), static_cast<int>(plainSize));
    plain.size = written < 0 ? 0 : static_cast<std::size_t>(written);
    return plain;
}

// The caller makes sure that four bytes follow `at`; memcpy allows any alignment.
inline std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

inline std::size_t decodeJpeg(const std::string& bytes)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    // Must stand between reading the header, which sets a default colour space, and starting the
    // decoder, which fixes the output size used below.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    const std::size_t size = static_cast<std::size_t>(info.output_width) * info.output_height * 4;
    const auto pixels = std::make_unique_for_overwrite<unsigned char[]>(size);
    // jpeg_read_scanlines moves output_scanline on, which both ends the loop and places the next
    // row.
    while (info.output_scanline < info.output_height) {
        unsigned char* row =
            pixels.get() + static_cast<std::size_t>(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return size;
}

inline std::size_t decodePng(const std::string& bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return 0;
    }
    // Set before the size is taken, since PNG_IMAGE_SIZE depends on the format's channels.
    image.format = PNG_FORMAT_BGRA;
    const std::size_t size = PNG_IMAGE_SIZE(image);
    const auto pixels = std::make_unique_for_overwrite<unsigned char[]>(size);
    png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr);
    return size;
}

// Returns the length of the text it was given, whatever the parser made of it. Building and
// freeing the tree both fall within the call.
inline std::size_t parseXml(const char* text, std::size_t size)
{
    pugi::xml_document doc;
    doc.load_buffer(text, size, pugi::parse_default | pugi::parse_trim_pcdata);
    return size;
}

} // namespace detail

// One file through its bare reader; the bytes it gave.
inline std::size_t readBare(const std::filesystem::path& file)
{
    const std::string bytes = readWholeFile(file);
    const auto extension = file.extension().string();
    // Tested before the general "z" rule below, which this extension would also match.
    if (extension == ".rqz" && bytes.size() > 12) {
        // Low byte first: 0x80, 0x02 gives 128 + 512 = 640. Without the unsigned casts a byte from
        // 0x80 up could turn negative.
        const std::size_t width = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9])
                                                                             << 8;
        const std::size_t height =
            static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
        return detail::lz4Block(bytes, 12, width * height * 4).size;
    }
    if (extension == ".jpg") {
        return detail::decodeJpeg(bytes);
    }
    if (extension == ".png") {
        return detail::decodePng(bytes);
    }
    if (extension == ".xml" || extension == ".ssae" || extension == ".ssce" || extension == ".sspj") {
        return detail::parseXml(bytes.data(), bytes.size());
    }
    if (extension.size() > 2 && extension.back() == 'z' && bytes.size() > 4) {
        // The mask keeps the low 30 bits as the plain size, so 0x40000100 gives 256.
        const auto plain = detail::lz4Block(bytes, 4, detail::le32(bytes, 0) & 0x3FFFFFFFU);
        // Text is only unpacked; the other "z" files are parsed as XML as well.
        if (extension != ".txtz") {
            detail::parseXml(plain.bytes.get(), plain.size);
        }
        return plain.size;
    }
    return bytes.size();
}

} // namespace vesk::bench
