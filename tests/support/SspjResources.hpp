#pragma once
// The sprite-animation fixture resource directory in a temporary folder, laid out like the
// catalogue: every pack, cell map and split file in its "z" form, project files as "z" under
// their own name, and small RQZ images drawn here (a flat colour with a marked top-left corner).

#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace vesk::testing {

// Writes the bytes as a whole file, making its folder.
inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class SspjResources {
public:
    explicit SspjResources(const std::string& name)
        : root_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
        namespace fs = std::filesystem;
        fs::remove_all(root_);
        const fs::path source = fs::path(VESK_FIXTURES) / "sspj" / "res";
        for (const auto& entry : fs::recursive_directory_iterator(source)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            const fs::path relative = fs::relative(entry.path(), source);
            const std::string ext = relative.extension().string();
            fs::path target = res() / relative;
            if (ext != ".sspj") {
                target += "z";
            }
            writeZ(target, readAll(entry.path()));
        }
        writeImage("all/quest/quest_map.rqz", 32, 16, 2.0F, 0xFF2040C0);
        writeImage("all/quest/split_a.rqz", 8, 8, 1.0F, 0xFF20C040);
        writeImage("all/quest/face.parts.rqz", 8, 8, 1.0F, 0xFFC02040);
        writeImage("all/common/parts.rqz", 16, 8, 2.0F, 0xFF808080);
        writeImage("avatar/image/avatar_head.rqz", 4, 4, 1.0F, 0xFFFFC0A0);
        writeImage("avatar/image/avatar_head_blank.rqz", 4, 4, 1.0F, 0xFFFFFFFF);
    }
    SspjResources(const SspjResources&) = delete;
    SspjResources& operator=(const SspjResources&) = delete;
    ~SspjResources()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // The storage folder whose "res" is the resource directory.
    [[nodiscard]] const std::filesystem::path& storage() const { return root_; }
    [[nodiscard]] std::filesystem::path res() const { return root_ / "res"; }

    // A "z" file of the text, under the resource directory.
    void writeZText(const std::string& relative, const std::string& text) const
    {
        writeZ(res() / relative, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    // A width x height RQZ image of one colour (0xAARRGGBB) whose top-left pixel is white.
    void writeImage(const std::string& relative, int width, int height, float scale, std::uint32_t argb) const
    {
        std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width * height * 4));
        for (std::size_t i = 0; i < bgra.size(); i += 4) {
            bgra[i] = static_cast<std::uint8_t>(argb);
            bgra[i + 1] = static_cast<std::uint8_t>(argb >> 8);
            bgra[i + 2] = static_cast<std::uint8_t>(argb >> 16);
            bgra[i + 3] = static_cast<std::uint8_t>(argb >> 24);
        }
        bgra[0] = bgra[1] = bgra[2] = bgra[3] = 0xFF;
        write(res() / relative, native::RqzContainer::write(bgra, static_cast<std::uint32_t>(width),
                                                            static_cast<std::uint32_t>(height), scale));
    }

private:
    static std::vector<std::uint8_t> readAll(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    template <typename Bytes>
    static void write(const std::filesystem::path& path, const Bytes& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static void writeZ(const std::filesystem::path& path, const std::vector<std::uint8_t>& plain)
    {
        write(path, native::ZContainer::write(plain));
    }

    std::filesystem::path root_;
};

} // namespace vesk::testing
