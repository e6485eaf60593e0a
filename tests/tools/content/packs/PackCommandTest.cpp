/*
 * Packs three small versions of a file tree and checks that the full pack and the diffs rebuild
 * those trees. SetUp writes the trees, the version list and a used output folder, then runs the
 * pack command, so the tests start from finished output. Packs are read back through PackReader
 * into a CollectSink, and apply replays a diff on an in-memory Tree. The replay depends on puts
 * coming before deletions.
 */
#include "content/packs/PackCommand.hpp"

#include "native/nativeutil/resunpack/CollectSink.hpp"
#include "native/support/TempTree.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vesk::content {
namespace {

using Tree = std::map<std::string, std::string>;

// From kV1 to kV2 the whole folder gone disappears, becomes/dir turns from a file into a folder,
// one file changes, one is added and one stays the same. From kV2 to kV3 one file changes and
// added.txt goes.
const Tree kV1{{"ui/top/image/top.jpg", "top 1"},
               {"same.txt", "same"},
               {"gone/a.txt", "a"},
               {"gone/deep/b.txt", "b"},
               {"becomes/dir", "file"}};
const Tree kV2{{"ui/top/image/top.jpg", "top 2"},
               {"same.txt", "same"},
               {"becomes/dir/x.txt", "x"},
               {"added.txt", "new"}};
const Tree kV3{{"ui/top/image/top.jpg", "top 3"}, {"same.txt", "same"}, {"becomes/dir/x.txt", "x"}};

// Returns -1 when runPackCommand gives no code, which keeps that case apart from the exit codes 0
// and 1 expected here. When out is given, it is overwritten with the output text followed by the
// error text.
int run(std::vector<std::string> args, std::string* out = nullptr)
{
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    std::ostringstream text;
    std::ostringstream errors;
    const auto code = runPackCommand(argv, text, errors);
    if (out != nullptr) {
        *out = text.str() + errors.str();
    }
    return code.value_or(-1);
}

// Reads the file in binary mode and feeds it to the reader in one piece; finish comes after the
// last byte. The sink must outlive the reader, which reports into it.
testing::CollectSink readPack(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    testing::CollectSink sink;
    native::resunpack::PackReader reader(sink);
    reader.feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    reader.finish();
    return sink;
}

// Applies a diff as the unpacker does: puts, then deletions of files or whole folders.
void apply(Tree& tree, const testing::CollectSink& diff)
{
    for (const auto& [name, bytes] : diff.files) {
        // A put also clears whatever cannot exist beside it: entries below the name, and a file
        // standing where the name needs a folder. Putting becomes/dir/x.txt erases the old file
        // becomes/dir.
        std::erase_if(tree, [&](const auto& entry) {
            return entry.first.starts_with(name + "/") || name.starts_with(entry.first + "/");
        });
        tree[name] = std::string(bytes.begin(), bytes.end());
    }
    for (const auto& name : diff.deleted) {
        std::erase_if(tree, [&](const auto& entry) {
            return entry.first == name || entry.first.starts_with(name + "/");
        });
    }
}

Tree filesOf(const testing::CollectSink& pack)
{
    Tree tree;
    for (const auto& [name, bytes] : pack.files) {
        tree[name] = std::string(bytes.begin(), bytes.end());
    }
    return tree;
}

class PackCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& [name, tree] : {std::pair{"res/1", kV1}, {"res/2", kV2}, {"res/3", kV3}}) {
            testing::writeTree(dir_ / name, tree);
        }
        testing::writeTree(
            dir_ / "res",
            {{"versions.json", R"({"format": "vesk-content-res", "version": 1, "versions": [1, 2, 3]})"}});
        // A pack left from an earlier run and a file that is not a pack: the first has to go, the
        // second has to stay.
        testing::writeTree(dir_ / "out", {{"000009.pack", "stale"}, {"keep.txt", "mine"}});
        ASSERT_EQ(run({"pack", (dir_ / "out").string(), (dir_ / "res").string()}), 0);
    }

    testing::TempDirectory dir_{"packs"};
};

TEST_F(PackCommandTest, WritesTheLatestFullPackAndADiffPerEarlierVersion)
{
    // The four are 000003.pack, 000001.diff, 000002.diff and keep.txt, so 000009.pack was removed.
    EXPECT_EQ(testing::readTree(dir_ / "out").size(), 4U);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "out/keep.txt"));
    const auto full = readPack(dir_ / "out/000003.pack");
    EXPECT_EQ(full.header.version, 3U);
    EXPECT_EQ(filesOf(full), kV3);

    const auto first = readPack(dir_ / "out/000001.diff");
    // A diff is named after the version it starts from, while its header carries the version it
    // leads to.
    EXPECT_EQ(first.header.version, 2U);
    // The lost folder is one entry, not one per file. becomes/dir must not be listed: deletions
    // run after puts and would take the new becomes/dir/x.txt with them.
    EXPECT_EQ(first.deleted, std::vector<std::string>{"gone"});
    EXPECT_FALSE(first.files.contains("same.txt"));
    const auto second = readPack(dir_ / "out/000002.diff");
    EXPECT_EQ(second.deleted, std::vector<std::string>{"added.txt"});

    Tree tree = kV1;
    apply(tree, first);
    EXPECT_EQ(tree, kV2);
    apply(tree, second);
    EXPECT_EQ(tree, kV3);
    // Replaying both diffs on the finished tree must end in the same tree: the first brings
    // added.txt back and the second deletes it again.
    apply(tree, first);
    apply(tree, second);
    EXPECT_EQ(tree, kV3);
}

TEST_F(PackCommandTest, RefusesVersionsThatDoNotFollowOneAnother)
{
    testing::writeTree(
        dir_ / "gap",
        {{"versions.json", R"({"format": "vesk-content-res", "version": 1, "versions": [1, 3]})"}});
    std::string errors;
    EXPECT_EQ(run({"pack", (dir_ / "out2").string(), (dir_ / "gap").string()}, &errors), 1);
    EXPECT_NE(errors.find("each one above the last"), std::string::npos);
}

TEST_F(PackCommandTest, PackListPrintsTheHeaderAndEntriesOrTheFault)
{
    std::string listing;
    EXPECT_EQ(run({"pack-list", (dir_ / "out/000002.diff").string()}, &listing), 0);
    // The two entries are the put of top.jpg and the deletion of added.txt. The 5 plain bytes are
    // the text "top 3", while the last number is the size of the diff file itself.
    EXPECT_EQ(listing.substr(0, listing.find('\n')),
              "diff version 3, 2 entries, 5 plain bytes, " +
                  std::to_string(std::filesystem::file_size(dir_ / "out/000002.diff")) + " bytes");
    EXPECT_NE(listing.find("\nput ui/top/image/top.jpg 5 "), std::string::npos);
    EXPECT_NE(listing.find("\ndelete added.txt\n"), std::string::npos);
    testing::writeTree(dir_ / "bad", {{"x.pack", "not a pack at all, just forty bytes of text."}});
    EXPECT_EQ(run({"pack-list", (dir_ / "bad/x.pack").string()}, &listing), 1);
    EXPECT_NE(listing.find("RESUNPACK_PARSE_ERROR 1"), std::string::npos);
}

} // namespace
} // namespace vesk::content
