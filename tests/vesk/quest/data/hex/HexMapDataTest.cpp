// The board reader against a folder of small files, one case per file: each file's first comment
// says what reading it gives ("error=..." or the page numbers, the highest page, a page that is
// missing and the hexes of a page as "Hex(q, r) HexType(id) param" joined by " | ").

#include "vesk/quest/data/hex/HexMapData.hpp"

#include "engine/app/ArgumentError.hpp"
#include "support/SspjTestXml.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vesk::quest {
namespace {

namespace fs = std::filesystem;

// The folder that holds the cases. The path starts at the source directory, so the tests find it
// from whatever directory they are run; caseNames() lists it and each test opens its file from it.
fs::path boards()
{
    return fs::path(VESK_SOURCE_DIR) / "tests/vesk/quest/data/hex/boards";
}

// Gives one name per entry of the folder, without its extension. The names become test parameters,
// and the test adds ".xml" again, so another kind of file in the folder would become a case that
// fails to load.
std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(boards())) {
        names.push_back(entry.path().stem().string());
    }
    // A directory is listed in no fixed order; sorting keeps the order of the cases the same on
    // each machine.
    std::sort(names.begin(), names.end());
    return names;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    // Only spaces are cut, not tabs or line breaks, and a text of nothing but spaces gives an
    // empty one.
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "key=value; ..." after "expect" in the file's first comment.
std::map<std::string, std::string> expectations(const pugi::xml_document& doc)
{
    std::string text =
        doc.find_child([](pugi::xml_node n) { return n.type() == pugi::node_comment; }).value();
    text = trimmed(text).substr(std::string("expect").size());
    std::map<std::string, std::string> found;
    // For "pages=1,2; max=2" the first entry ends at the semicolon at 9 and the next starts at 10;
    // without a further semicolon the end is the size, 16, and the start of 17 ends the loop.
    for (std::size_t start = 0; start <= text.size();) {
        const auto end = std::min(text.find(';', start), text.size());
        const std::string entry = text.substr(start, end - start);
        const auto equals = entry.find('=');
        // Text without "=", as after a closing semicolon, is passed over. Only the first "="
        // splits, so a value may hold more of them.
        if (equals != std::string::npos) {
            found[trimmed(entry.substr(0, equals))] = trimmed(entry.substr(equals + 1));
        }
        start = end + 1;
    }
    return found;
}

std::string pageText(const HexMapPage& page)
{
    std::string text;
    for (const auto& item : page.hexes()) {
        // A hex without a param is written as "-", which keeps it apart from one with an empty
        // param.
        text += (text.empty() ? "" : " | ") + item.point().toString() + " " + item.hexType().toString() +
                " " + item.param().value_or("-");
    }
    return text;
}

std::string pageNumbers(const HexMapData& board)
{
    std::string text;
    for (const auto& page : board.pages()) {
        text += (text.empty() ? "" : ",") + std::to_string(page.pageNum());
    }
    return text;
}

std::string pageError(const HexMapData& board, int pageNum)
{
    return sspjplayer::test::messageOf<engine::ArgumentError>([&] { (void)board.getPage(pageNum); });
}

class HexMapFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(HexMapFileTest, ReadsAsItsCommentSays)
{
    const fs::path file = boards() / (GetParam() + ".xml");
    pugi::xml_document doc;
    // pugixml drops comments by default, so they have to be asked for, or the expectation would
    // not be in the document.
    ASSERT_TRUE(doc.load_file(file.c_str(), pugi::parse_default | pugi::parse_comments));
    const auto expect = expectations(doc);
    ASSERT_FALSE(expect.empty()) << "no expectation in " << file;

    // An error rules out a board, so the other keys of such a file are not looked at.
    if (expect.contains("error")) {
        EXPECT_EQ(
            sspjplayer::test::messageOf<engine::ArgumentError>([&] { (void)HexMapData::loadFromXml(doc); }),
            expect.at("error"));
        return;
    }
    // The root element is passed here and the whole document in the error case above; the reader
    // takes either.
    const HexMapData board = HexMapData::loadFromXml(doc.document_element());
    for (const auto& [key, value] : expect) {
        // This must come before the "page" prefix check, which would otherwise take "pages" and
        // try to read "s" as a number.
        if (key == "pages") {
            EXPECT_EQ(pageNumbers(board), value);
        } else if (key == "max") {
            EXPECT_EQ(std::to_string(board.maxPageNum()), value);
        } else if (key == "missing") {
            EXPECT_EQ(pageError(board, std::stoi(value)), "Page not found: " + value);
        } else if (key.starts_with("page")) {
            // The number follows the four letters, so "page2" compares the text of page 2.
            EXPECT_EQ(pageText(board.getPage(std::stoi(key.substr(4)))), value) << key;
        } else {
            // A misspelt key fails the case instead of leaving its value unchecked.
            ADD_FAILURE() << "unknown expectation " << key;
        }
    }
}

// The file stems serve as test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, HexMapFileTest, ::testing::ValuesIn(caseNames()),
                         [](const auto& info) { return info.param; });

TEST(HexMapDataTest, NoDocumentIsAnArgumentError)
{
    EXPECT_EQ(sspjplayer::test::messageOf<engine::ArgumentError>(
                  [] { (void)HexMapData::loadFromXml(pugi::xml_node()); }),
              "xml is null");
}

TEST(HexMapDataTest, ABoardMadeWithoutPagesHasTwoPagesOfTheStartHex)
{
    const HexMapData board;
    EXPECT_EQ(pageNumbers(board), "1,2");
    EXPECT_EQ(board.maxPageNum(), 2);
    for (const auto& page : board.pages()) {
        EXPECT_EQ(pageText(page), "Hex(-3, 12) HexType(1) -");
    }
    // An explicitly empty list is kept empty: the two start pages come only from the default
    // constructor.
    EXPECT_EQ(pageError(HexMapData(std::vector<HexMapPage>{}), 1), "Page not found: 1");
}

} // namespace
} // namespace vesk::quest
