/*
 * Runs the container commands in-process on files in a temporary directory and checks exit codes,
 * output text and file contents. The tests build on their own results: a packed file is the input
 * of the matching unpack step, and later also serves as wrong input. Exit code 0 is success, 1 a
 * refused input, 2 a missing argument, and -1 stands for a word the command does not know.
 */
#include "content/containers/ContainerCommand.hpp"

#include "native/nativeutil/RqzContainer.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace vesk::content {
namespace {

class ContainerCommandTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir.path()); }
    int run(std::vector<std::string> words)
    {
        std::vector<char*> args;
        for (auto& word : words) {
            args.push_back(word.data());
        }
        // Both streams are emptied before each run, so a check sees only the text of the latest
        // command.
        out.str({});
        errors.str({});
        return runContainerCommand(args, out, errors).value_or(-1);
    }
    std::string file(const std::string& name) const { return (dir.path() / name).string(); }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const
    {
        // Binary mode on both sides keeps line-ending translation from altering the packed bytes.
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    vesk::testing::TempDirectory dir{"containers"};
    std::ostringstream out;
    std::ostringstream errors;
};

TEST_F(ContainerCommandTest, ZPackAndUnpackRoundTripAndARefusedFileFails)
{
    const std::string xml = "<root>" + std::string(500, 'x') + "</root>";
    write("a.xml", xml);
    EXPECT_EQ(run({"z-pack", file("a.xml"), file("a.xmlz")}), 0);
    EXPECT_LT(read("a.xmlz").size(), xml.size());
    EXPECT_EQ(run({"z-unpack", file("a.xmlz"), file("b.xml")}), 0);
    EXPECT_EQ(read("b.xml"), xml);

    // The explicit length 7 (four header bytes and "abc") is needed because the zero bytes would
    // otherwise end the string early. The literal is split because a, b and c are hex digits and
    // would be absorbed into the last \x escape.
    write("bad.xmlz", std::string("\x0A\x00\x00\x00"
                                  "abc",
                                  7));
    EXPECT_EQ(run({"z-unpack", file("bad.xmlz"), file("c.xml")}), 1);
    EXPECT_TRUE(errors.str().starts_with("Invalid file format: " + file("bad.xmlz"))) << errors.str();
    EXPECT_EQ(run({"z-unpack", file("a.xmlz")}), 2);
    EXPECT_EQ(run({"other"}), -1);
}

TEST_F(ContainerCommandTest, RqzEncodeDecodeKeepsThePixels)
{
    std::vector<std::uint8_t> bgra;
    // Across the 18 pixels blue climbs from 0 to 170 while red falls from 255 to 238, so swapped
    // channels or moved pixels change the comparison.
    for (int i = 0; i < 6 * 3; ++i) {
        bgra.insert(bgra.end(),
                    {static_cast<std::uint8_t>(i * 10), 20, static_cast<std::uint8_t>(255 - i), 255});
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 6;
    image.height = 3;
    image.format = PNG_FORMAT_BGRA;
    // A row stride of 0 makes libpng take tightly packed rows, here 6 * 4 = 24 bytes.
    ASSERT_NE(png_image_write_to_file(&image, file("in.png").c_str(), 0, bgra.data(), 0, nullptr), 0);

    EXPECT_EQ(run({"rqz-encode", file("in.png"), file("p.rqz"), "--scale", "2"}), 0) << errors.str();
    const std::string packed = read("p.rqz");
    native::BgraImage decoded;
    ASSERT_EQ(native::RqzContainer::read(
                  std::span(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size()), decoded),
              native::NativeError::None);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded.pixels.begin(), decoded.pixels.end()), bgra);

    EXPECT_EQ(run({"rqz-decode", file("p.rqz"), file("out.png")}), 0);
    // Width, height and the scale given when encoding.
    EXPECT_EQ(out.str(), "6 3 2\n");
    // An RQZ file is not a PNG, so using it as encoder input must fail.
    EXPECT_EQ(run({"rqz-encode", file("p.rqz"), file("q.rqz")}), 1);
    write("short.rqz", "VRQ");
    EXPECT_EQ(run({"rqz-decode", file("short.rqz"), file("x.png")}), 1);
    EXPECT_EQ(run({"rqz-encode", file("in.png"), file("p.rqz"), "--scale", "zero"}), 1);
}

} // namespace
} // namespace vesk::content
