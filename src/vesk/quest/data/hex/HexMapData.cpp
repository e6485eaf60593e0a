/*
 * Turns a parsed board file into pages of hexes and finds pages by number. loadFromXml checks the
 * root name and the size before it reads a hex, then hands the collected pages to the constructor,
 * which works out the highest page number. Without a file, the default constructor takes the same
 * path with two built-in pages.
 */
#include "vesk/quest/data/hex/HexMapData.hpp"

#include "vesk/quest/data/detail/XmlAttributes.hpp"

#include "engine/app/ArgumentError.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace vesk::quest {
namespace {

using detail::intAttribute;

// Takes a document or an element. For a document it picks the first element child, passing over
// comments and declarations; a document without one gives a null node, which hasRootName then
// rejects.
pugi::xml_node rootElement(const pugi::xml_node& root)
{
    if (!root) {
        throw engine::ArgumentError("xml is null");
    }
    if (root.type() != pugi::node_document) {
        return root;
    }
    return root.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
}

bool hasRootName(const pugi::xml_node& element)
{
    return element && detail::localName(element.name()) == HexMapData::ROOT_NAME;
}

// Attributes that are missing or no whole number read as 0, so a hex without a type becomes
// UNUSED, id 0, rather than an error.
std::vector<HexMapDataItem> readHexes(const pugi::xml_node& map)
{
    std::vector<HexMapDataItem> items;
    for (const auto& hexes : map.children("hexes")) {
        for (const auto& hex : hexes.children("hex")) {
            const pugi::xml_attribute param = hex.attribute("param");
            items.emplace_back(HexPoint(intAttribute(hex, "x"), intAttribute(hex, "y")),
                               HexType::getById(intAttribute(hex, "type")),
                               param ? std::optional<std::string>(param.value()) : std::nullopt);
        }
    }
    return items;
}

std::vector<HexMapPage> defaultPages()
{
    std::vector<HexMapPage> pages;
    for (const int pageNum : {1, 2}) {
        pages.emplace_back(pageNum, std::vector{HexMapDataItem(HexMapData::START_HEX, HexType::BLANK, {})});
    }
    return pages;
}

} // namespace

HexMapData::HexMapData() : HexMapData(defaultPages()) {}

HexMapData::HexMapData(std::vector<HexMapPage> pages) : pages_(std::move(pages))
{
    for (const auto& page : pages_) {
        maxPageNum_ = std::max(maxPageNum_, page.pageNum());
    }
}

HexMapData HexMapData::loadFromXml(const pugi::xml_node& root)
{
    const pugi::xml_node board = rootElement(root);
    if (!hasRootName(board)) {
        throw engine::ArgumentError("Syntax error");
    }
    if (intAttribute(board, "width") != NUM_COLUMNS || intAttribute(board, "height") != NUM_ROWS) {
        throw engine::ArgumentError("Unsupported grid size");
    }
    std::vector<HexMapPage> pages;
    for (const auto& maps : board.children("maps")) {
        for (const auto& map : maps.children("map")) {
            pages.emplace_back(intAttribute(map, "page"), readHexes(map));
        }
    }
    return HexMapData(std::move(pages));
}

// The reference points into pages_ and lasts no longer than this object.
const HexMapPage& HexMapData::getPage(int pageNum) const
{
    const auto found = std::find_if(pages_.begin(), pages_.end(),
                                    [pageNum](const HexMapPage& page) { return page.pageNum() == pageNum; });
    if (found == pages_.end()) {
        throw engine::ArgumentError("Page not found: " + std::to_string(pageNum));
    }
    return *found;
}

} // namespace vesk::quest
