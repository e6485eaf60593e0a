// The area-map reader against a folder of small files, one case per file: each file's first
// comment says what reading it gives.

#include "vesk/quest/data/AreaMapData.hpp"

#include "engine/app/ArgumentError.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vesk::quest {
namespace {

namespace fs = std::filesystem;

// VESK_FIXTURES has to be defined by the build as the path of the fixture folder.
fs::path fixtures()
{
    return fs::path(VESK_FIXTURES) / "areamap";
}

// A directory is listed in no fixed order, so sorting keeps the order of the tests stable. Each
// entry counts as a case, whatever its extension, and is later opened as its stem plus ".xml": a
// stray file of another kind gives a failing test.
std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fixtures())) {
        names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// "key=value; key; ..." of the file's first comment.
std::map<std::string, std::string> expectations(const pugi::xml_document& doc)
{
    // For example "expect root=true; icons=2; argumentError" gives root "true", icons "2" and
    // argumentError with an empty value. Blanks around an entry are dropped, a value cannot
    // contain a semicolon, and a repeated key keeps its last value. A document without a comment
    // gives an empty map, which the test treats as a failure.
    std::map<std::string, std::string> found;
    const std::string text =
        doc.find_child([](pugi::xml_node n) { return n.type() == pugi::node_comment; }).value();
    static const std::regex entry(R"(\s*([A-Za-z0-9]+)(?:=([^;]*?))?\s*(?:;|$))");
    std::string rest = std::regex_replace(text, std::regex(R"(^\s*expect\s*)"), "");
    for (std::sregex_iterator it(rest.begin(), rest.end(), entry), end; it != end; ++it) {
        if (!(*it)[1].str().empty()) {
            found[(*it)[1]] = (*it)[2];
        }
    }
    return found;
}

// The form a file uses for its clip2 value: x, y, width and height with commas and no blanks, such
// as "0,0,800,1600".
std::string clippingText(const AreaClipping& clip)
{
    std::ostringstream text;
    text << clip.x() << "," << clip.y() << "," << clip.width() << "," << clip.height();
    return text.str();
}

class AreaMapFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(AreaMapFileTest, ReadsAsItsCommentSays)
{
    const fs::path file = fixtures() / (GetParam() + ".xml");
    pugi::xml_document doc;
    // The default options of pugixml drop comments, so they must be asked for or no expectation
    // would be found.
    ASSERT_TRUE(doc.load_file(file.c_str(), pugi::parse_default | pugi::parse_comments));
    const auto expect = expectations(doc);
    ASSERT_FALSE(expect.empty()) << "no expectation in " << file;

    // This check does not end the test, so a file can state its root result together with an error
    // or with values.
    if (expect.contains("root")) {
        EXPECT_EQ(AreaMapData::checkXmlRoot(doc) ? "true" : "false", expect.at("root"));
    }
    // Here only the type of the error counts, whereas the "error" key below compares its text.
    // Both return early, as there is no map to read afterwards.
    if (expect.contains("argumentError")) {
        EXPECT_THROW((void)AreaMapData::loadFromXml(doc, file.string()), engine::ArgumentError);
        return;
    }
    if (expect.contains("error")) {
        try {
            (void)AreaMapData::loadFromXml(doc, file.string());
            ADD_FAILURE() << "no error";
        } catch (const engine::Error& error) {
            EXPECT_EQ(error.what(), expect.at("error"));
        }
        return;
    }
    const AreaMapData map = AreaMapData::loadFromXml(doc, file.string());
    // Values are turned into text because the expectations are text. "none" lets a file state that
    // it has no clipping of level 2.
    const std::map<std::string, std::string> read{
        {"maxIconId", std::to_string(map.maxIconId())},
        {"icons", std::to_string(map.icons().size())},
        {"clippings", std::to_string(map.clippings().size())},
        {"width", std::to_string(map.width())},
        {"height", std::to_string(map.height())},
        {"version", std::to_string(map.version())},
        {"title", map.title()},
        {"clip2", map.getClippingByLevel(2) ? clippingText(*map.getClippingByLevel(2)) : "none"}};
    for (const auto& [key, value] : expect) {
        if (key != "root") {
            // A misspelt key in a file fails here instead of passing unnoticed.
            ASSERT_TRUE(read.contains(key)) << "unknown expectation " << key;
            EXPECT_EQ(read.at(key), value) << key;
        }
    }
}

// The folder is read when the tests are registered, before they run. The file stems become test
// names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, AreaMapFileTest, ::testing::ValuesIn(caseNames()),
                         [](const auto& info) { return info.param; });

// The folders are dropped, and so is a final .xml or .xmlz. In "map.xml.bak" the ending is not the
// last part, so the name is kept whole.
TEST(AreaMapDataTest, TheIdIsTheFileNameWithoutItsXmlEnding)
{
    for (const auto* url :
         {"/res/quest/a_map_xml/areaMap_01.xml", "/res/quest/a_map_xml/areaMap_01.xmlz", "areaMap_01.xml"}) {
        EXPECT_EQ(AreaMapData::idOf(url), "areaMap_01") << url;
    }
    EXPECT_EQ(AreaMapData::idOf("a/map.xml.bak"), "map.xml.bak");
}

// A default-constructed node is the null node of pugixml. Both entry points must refuse it with an
// error; checkXmlRoot does not just answer false.
TEST(AreaMapDataTest, AMissingXmlIsAnArgumentError)
{
    const pugi::xml_node none;
    EXPECT_THROW((void)AreaMapData::checkXmlRoot(none), engine::ArgumentError);
    EXPECT_THROW((void)AreaMapData::loadFromXml(none, "a.xml"), engine::ArgumentError);
}

// The offsets are added: 300 - 100 = 200 and 200 - 50 = 150. The icon is const, so the move yields
// a new one and the other three values have to be carried over.
TEST(AreaMapDataTest, AnIconMovedToAClippingKeepsItsIdNameAndMark)
{
    const MapIconData icon(5, 300, 200, "五", true);
    const MapIconData moved = icon.movedBy(-100, -50);
    EXPECT_EQ(std::tuple(moved.id(), moved.x(), moved.y(), moved.name(), moved.isNew()),
              std::tuple(5, 200, 150, std::string("五"), true));
}

} // namespace
} // namespace vesk::quest
