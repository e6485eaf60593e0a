#pragma once
// Loads one local file for the loader's types 0 to 3: reads it whole and decodes it.

#include "native/nativeutil/LoadContent.hpp"

#include <string>

namespace vesk::native {

class FileLoader {
public:
    FileLoader() = delete;

    static constexpr std::size_t kMaxFileSize = std::size_t{256} << 20U;

    [[nodiscard]] static LoadContent load(const std::string& path, LoadType type);
    // Reads the whole file; on failure sets errorNumber, cerrtype 0 and cerrno.
    [[nodiscard]] static bool readFile(const std::string& path, Bytes& out, LoadContent& failure);
    // Turns the bytes of a file of the given type into the result fields.
    static void decode(LoadType type, Bytes&& file, LoadContent& content);
};

} // namespace vesk::native
