/*
 * Builds small source trees in a temporary folder and checks what the content builder makes of
 * them. Each test writes its sources first, since the build reads them from disk, and then looks
 * at the returned trees: one for the package and one for each resource version. Packed files are
 * opened with the native container reader, and animation packs with the player's own parser. Bad
 * sources have to end in an engine::Error whose text leads to the file.
 */
#include "content/build/ContentBuilder.hpp"

#include "engine/app/Error.hpp"
#include "native/nativeutil/ZContainer.hpp"
#include "vesk/sspjplayer/data/AnimePack.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <fstream>

namespace vesk::content {
namespace {

namespace fs = std::filesystem;

class ContentBuilderTest : public ::testing::Test {
protected:
    // Creates the folders on the way and replaces a file that exists. Binary mode keeps line ends
    // as given on every platform.
    void put(const std::string& name, const std::string& text) const
    {
        const fs::path path = dir.path() / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // For files that the build leaves unpacked; packed ones go through the tests' plain helpers.
    static std::string text(const FileBytes& bytes) { return {bytes.begin(), bytes.end()}; }

    vesk::testing::TempDirectory dir{"content-build"};
    ContentBuilder builder;
};

TEST_F(ContentBuilderTest, VersionsOverlayReplaceAndDeleteAndResourceFilesAreConverted)
{
    put("pkg/a/readme.txt", "packaged");
    // Must not reach the package: the size of 1 checked below leaves room for readme.txt alone.
    put("pkg/.hidden/x.txt", "skipped");
    // The delete list uses the built name, "b.txtz", not the source name "b.txt". The ids rise
    // with gaps, and the result is indexed by position, not by id.
    put("res/versions.json",
        R"({"versions": [{"id": 4, "dir": "one"}, {"id": 9, "dir": "two", "delete": ["b.txtz"]},
                                              {"id": 12, "dir": "three"}]})");
    put("res/one/a.txt", "first");
    put("res/one/b.txt", "gone in 9");
    put("res/one/pic.rqz.json",
        R"({"width": 8, "height": 4, "scale": 2, "background": "#FF0000", "label": false})");
    put("res/two/a.txt", "second");
    put("res/three/c.bin", "raw");

    const BuiltContent built = builder.build(dir.path());
    EXPECT_EQ(text(built.pkg.at("a/readme.txt")), "packaged");
    EXPECT_EQ(built.pkg.size(), 1U);
    ASSERT_EQ(built.res.size(), 3U);

    // Uses EXPECT because a lambda that returns a string can't use ASSERT; a bad container gives a
    // failure and whatever was read.
    const auto plain = [](const FileBytes& z) {
        native::Bytes out;
        EXPECT_EQ(native::ZContainer::read(z, out), native::NativeError::None);
        return std::string(out.begin(), out.end());
    };
    const FileTree& v4 = built.res[0].tree;
    EXPECT_EQ(built.res[0].id, 4);
    EXPECT_EQ(plain(v4.at("a.txtz")), "first");
    EXPECT_EQ(plain(v4.at("b.txtz")), "gone in 9");
    EXPECT_EQ(v4.at("pic.rqz").size() > 12, true);

    // Version 9 starts from the files of version 4: a.txt is replaced, b.txt is gone, and the
    // picture, which folder two doesn't mention, is carried over byte for byte.
    const FileTree& v9 = built.res[1].tree;
    EXPECT_EQ(plain(v9.at("a.txtz")), "second");
    EXPECT_FALSE(v9.contains("b.txtz"));
    EXPECT_EQ(v9.at("pic.rqz"), v4.at("pic.rqz"));

    // Three files remain: a.txtz and pic.rqz carried over, and c.bin, which is kept raw. The
    // deletion in version 9 still holds.
    const FileTree& v12 = built.res[2].tree;
    EXPECT_EQ(text(v12.at("c.bin")), "raw");
    EXPECT_EQ(v12.size(), 3U);
}

TEST_F(ContentBuilderTest, ASplitPackWritesEachAnimeBesideItWithTheMapsItUses)
{
    put("res/versions.json", R"({"versions": [{"id": 1, "dir": "v"}]})");
    // Map a has id 0 and map b id 1, by their order in the list. The anime "open" shows only b/y,
    // while "close" shows x at frame 0 and b/y at frame 1.
    put("res/v/all/quest/quest.ssae.json", R"({"split": true,
        "cellMaps": [{"name": "a", "cells": {"x": {"w": 4, "h": 4}}}, {"name": "b", "cells": {"y": {"w": 4, "h": 4}}}],
        "parts": [{"name": "root"}, {"name": "icon", "parent": "root"}],
        "animes": [{"name": "open", "frames": 3, "parts": {"icon": {"cell": "b/y"}}},
                   {"name": "close", "frames": 2, "parts": {"icon": {"keys": {"CELL": [[0, "x"], [1, "b/y"]]}}}}]})");
    const FileTree tree = builder.build(dir.path()).res.at(0).tree;
    const auto plain = [&](const std::string& name) {
        native::Bytes out;
        EXPECT_EQ(native::ZContainer::read(tree.at(name), out), native::NativeError::None) << name;
        return std::string(out.begin(), out.end());
    };
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(plain("all/quest/quest.ssaez").c_str()));
    const auto pack = sspjplayer::AnimePack::loadXml(document.document_element());
    ASSERT_TRUE(pack);
    ASSERT_EQ(pack->animeCellMaps().size(), 2U);
    // Only the maps an anime really uses are listed: 1 for "open", both for "close".
    EXPECT_EQ(pack->findAnimeCellMap("open")->mapIds, (std::vector<int>{1}));
    EXPECT_EQ(pack->findAnimeCellMap("close")->mapIds, (std::vector<int>{0, 1}));
    pugi::xml_document split;
    // A split anime lies in a folder named after its pack, so quest.ssae in all/quest gives
    // all/quest/quest/close.xmlz.
    ASSERT_TRUE(split.load_string(plain("all/quest/quest/close.xmlz").c_str()));
    const auto close = sspjplayer::Anime::loadXml(split.document_element());
    // Frame 1 of "close" is its second key, b/y.
    EXPECT_EQ(close->partAnime("icon")->getCellRef(1)->name(), "y");
    for (const char* name : {"all/quest/a.sscez", "all/quest/a.rqz", "all/quest/b.sscez", "all/quest/b.rqz",
                             "all/quest/quest/open.xmlz"}) {
        EXPECT_TRUE(tree.contains(name)) << name;
    }
}

TEST_F(ContentBuilderTest, BadSourcesAreRefusedNamingTheFile)
{
    struct Case {
        const char* file;
        const char* text;
        const char* message;
    };
    // Each row is a source, its text and a fragment the message must hold. The second breaks off
    // at a missing colon on its second line, so the message has to give that line.
    const Case cases[] = {
        {"pkg/x.jpg.json", "[1, 2]", "not a JSON object"},
        {"pkg/x.jpg.json", "{\"width\": 1,\n \"height\" 2}", "line 2"},
        {"pkg/x.jpg.json", R"({"width": 10})", "\"height\" is missing"},
        {"pkg/x.png.json", R"({"width": 4, "height": 4, "layers": [{"fill": "red"}]})", "colour red"},
        {"pkg/x.png.json", R"({"width": 4, "height": 4, "layers": [{"shape": "star"}]})", "shape star"},
        {"pkg/x.png.json", R"({"width": 0, "height": 4})", "1..8192"},
        {"res/versions.json", R"({"versions": [{"id": 2, "dir": "a"}, {"id": 1, "dir": "b"}]})", "rising"},
        {"res/versions.json", R"({"versions": [{"id": 1, "dir": "../a"}]})", "plain folder name"},
        {"res/versions.json", R"({"versions": [{"id": 1, "dir": "a", "delete": ["nothing.jpg"]}]})",
         "nothing.jpg"},
        {"res/versions.json", R"({"versions": [{"id": 1, "dir": "gone"}]})",
         "folder gone of version 1 is missing"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder, so that a bad source of the case before can't
        // cause the error.
        fs::remove_all(dir.path());
        put(c.file, c.text);
        try {
            static_cast<void>(builder.build(dir.path()));
            // Reached only if the build returns normally. An exception of another type isn't
            // caught below and fails the test as well.
            ADD_FAILURE() << c.file << " " << c.text << " was accepted";
        } catch (const engine::Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            // The file's own name is enough, such as "x.jpg.json" for pkg/x.jpg.json; the folder
            // isn't checked.
            EXPECT_NE(message.find(fs::path(c.file).filename().string()), std::string::npos) << message;
        }
    }
}

} // namespace
} // namespace vesk::content
