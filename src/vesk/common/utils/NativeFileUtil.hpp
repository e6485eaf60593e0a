#pragma once
// Starts the native file loader and reads whole text files of the resource directory, and reads
// "z" containers on the script thread for the scenario loader.

#include "vesk/common/display/IRawFileLoader.hpp"

#include "native/common/Bytes.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace vesk::external {
class NativeUtil;
} // namespace vesk::external

namespace vesk::common {

class NativeFileUtil {
public:
    NativeFileUtil() = delete;

    static constexpr unsigned kLoaderWorkers = 4;

    // The process's NativeUtil with its loader running on 4 workers. Throws Error
    // "NativeUtil#asyncLoaderInit() failed: <result>" unless the loader started or already ran.
    static external::NativeUtil& initNativeUtil();
    static external::NativeUtil& initNativeUtil(external::NativeUtil& bridge);

    // Called once with the path as the caller gave it and the text, or none.
    using TextHandler = std::function<void(const std::string& path, std::optional<std::string> text)>;
    // Reads a resource file (a relative path resolves in the resource directory); ".txtz" files,
    // by the resolved name, are read as "z" containers.
    static void loadText(const std::string& path, TextHandler handler);
    static void loadText(IRawFileLoader& loader, const std::string& path, TextHandler handler);

    // The plain text of a "z" container. Throws Error "Invalid file format: <url>" unless the
    // header's tag is 01 and the block decodes to exactly the header's size.
    [[nodiscard]] static std::string readZ(std::span<const std::uint8_t> file, const std::string& url);
    // As readZ, giving the plain bytes in the buffer they were decoded into.
    [[nodiscard]] static native::Bytes readZBytes(std::span<const std::uint8_t> file, const std::string& url);
    // Reads the file whole, then as readZ; a file that cannot be read is "Can't load file: <path>".
    [[nodiscard]] static std::string readZFile(const std::filesystem::path& file);
};

} // namespace vesk::common
