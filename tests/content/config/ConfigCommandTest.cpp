/*
 * Drives the config commands in-process: a packed XML file must unpack to the same text, and a
 * body with one changed byte must be refused with an exact message.
 */
#include "content/config/ConfigCommand.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vesk::content {
namespace {

int run(std::vector<std::string> words, std::string& out, std::string& err)
{
    // The pointers refer into words, which is taken by value and so stays alive through the call.
    std::vector<char*> args;
    for (auto& w : words) {
        args.push_back(w.data());
    }
    std::ostringstream o;
    std::ostringstream e;
    const auto code = runConfigCommand(args, o, e);
    out = o.str();
    err = e.str();
    // No exit code means the command word was not recognised, reported here as -1.
    return code.value_or(-1);
}

TEST(ConfigCommandTest, PackThenUnpackGivesTheXmlAndATamperedBodyIsRefused)
{
    testing::TempDirectory dir;
    std::filesystem::create_directories(dir.path());
    const auto xml = (dir / "c.xml").string();
    const auto body = (dir / "c.cfg").string();
    std::ofstream(xml) << "<config><app version=\"1.0.0\"/></config>";
    std::string out;
    std::string err;
    ASSERT_EQ(run({"config-pack", xml, body}, out, err), 0) << err;
    ASSERT_EQ(run({"config-unpack", body}, out, err), 0) << err;
    EXPECT_EQ(out, "<config><app version=\"1.0.0\"/></config>");

    std::fstream file(body, std::ios::in | std::ios::out | std::ios::binary);
    // Overwrites only the tenth byte. Opening for both reading and writing keeps the rest of the
    // file.
    file.seekp(9);
    file.put('\x7f');
    file.close();
    EXPECT_EQ(run({"config-unpack", body}, out, err), 1);
    EXPECT_EQ(err, "ダウンロードデータが正しくありません。\n");
    EXPECT_EQ(run({"other"}, out, err), -1);
}

} // namespace
} // namespace vesk::content
