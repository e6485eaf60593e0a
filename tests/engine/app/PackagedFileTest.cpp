#include "engine/app/PackagedFile.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace vesk::engine {
namespace {

TEST(PackagedFileTest, ReadsAFileOfTheTreeWholeAndNothingOutsideIt)
{
    const vesk::testing::TempDirectory directory{"vesk-pkg"};
    const auto root = directory.path() / "pkg";
    std::filesystem::create_directories(root / "ui" / "start");
    std::ofstream(root / "ui" / "start" / "logo.jpg", std::ios::binary) << std::string("\xFF\xD8\x00z", 4);
    std::ofstream(directory.path() / "secret") << "outside";

    const auto bytes = PackagedFile::read(root, "ui/start/logo.jpg");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{0xFF, 0xD8, 0x00, 'z'}));

    for (const char* refused :
         {"ui/start/missing.jpg", "ui/start", "../secret", "ui/../../secret", "", "/etc/hostname"}) {
        EXPECT_FALSE(PackagedFile::read(root, refused)) << refused;
    }
    EXPECT_FALSE(PackagedFile::read(root, std::string_view("ui/start/logo.jpg\0x", 19)));
}

} // namespace
} // namespace vesk::engine
