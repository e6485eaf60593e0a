/*
 * Reads a file's bytes unchanged, block by block.
 */
#include "vesk/utils/FileUtil.hpp"

#include <fstream>
#include <iterator>

namespace vesk::utils {

std::optional<std::string> FileUtil::readString(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text;
    char buffer[8192];
    // The last, short read fails the stream, but gcount still reports its bytes, so they are kept.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

} // namespace vesk::utils
