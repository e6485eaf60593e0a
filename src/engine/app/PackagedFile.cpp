/*
 * Reads a file below a root directory in one go, after checking the relative name by its text
 * alone and the file's type and size on disk. Every failure gives nullopt, without telling the
 * caller which check failed.
 */
#include "engine/app/PackagedFile.hpp"

#include <fstream>

namespace vesk::engine {
namespace {

bool staysInside(const std::filesystem::path& relative)
{
    // An absolute name must go, since root / name would then drop the root.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) {
        return false;
    }
    for (const auto& part : relative) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::vector<std::uint8_t>> PackagedFile::read(const std::filesystem::path& root,
                                                            std::string_view relative)
{
    const std::filesystem::path name(relative);
    // The system's file calls end a path at a NUL, so the name checked here would differ from the
    // one opened.
    if (relative.find('\0') != std::string_view::npos || !staysInside(name)) {
        return std::nullopt;
    }
    const auto path = root / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > MAX_BYTES) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Fails when fewer bytes arrive than file_size reported; an empty file passes as an empty
    // vector.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace vesk::engine
