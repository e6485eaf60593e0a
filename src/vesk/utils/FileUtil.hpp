#pragma once
// Whole-file reads of text.

#include <filesystem>
#include <optional>
#include <string>

namespace vesk::utils {

class FileUtil {
public:
    FileUtil() = delete;

    // The whole file as UTF-8 text, or null when it does not exist. A read that fails part way
    // gives the text read so far.
    [[nodiscard]] static std::optional<std::string> readString(const std::filesystem::path& file);
};

} // namespace vesk::utils
