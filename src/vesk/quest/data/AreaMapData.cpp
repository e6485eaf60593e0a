/*
 * Turns a parsed area-map document into an immutable record of header, icons and clippings.
 * loadFromXml checks the root first, then reads the attributes and both child lists into local
 * vectors and moves them into the constructor. Duplicate ids are therefore refused there, for a
 * record built by hand as well as for one read from a file.
 */
#include "vesk/quest/data/AreaMapData.hpp"

#include "vesk/quest/data/detail/XmlAttributes.hpp"

#include "engine/app/ArgumentError.hpp"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <regex>
#include <set>

namespace vesk::quest {
namespace {

using detail::intAttribute;
using detail::localName;

void requireXml(const pugi::xml_node& root)
{
    if (!root) {
        throw engine::ArgumentError("xml is null");
    }
}

} // namespace

AreaMapData::AreaMapData(Header header, std::vector<MapIconData> icons, std::vector<AreaClipping> clippings)
    : header_(std::move(header)), icons_(std::move(icons)), clippings_(std::move(clippings))
{
    // Reads the member, since the parameter of almost the same name has already been moved from.
    // Ids 4, 9, 2 leave a maximum of 9; a second 4 throws.
    std::set<int> seen;
    for (const auto& icon : icons_) {
        if (!seen.insert(icon.id()).second) {
            throw engine::Error("item id " + std::to_string(icon.id()) + " が重複しています");
        }
        maxIconId_ = std::max(maxIconId_, icon.id());
    }
}

bool AreaMapData::checkXmlRoot(const pugi::xml_node& root)
{
    requireXml(root);
    // A document's direct children may include a declaration or comments before the root, so the
    // first element is taken.
    const pugi::xml_node element =
        root.type() == pugi::node_document
            ? root.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; })
            : root;
    return element && localName(element.name()) == ROOT_NAME;
}

std::string AreaMapData::idOf(const std::string& url)
{
    const auto slash = url.find_last_of('/');
    const std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    // "quest/a_map_xml/areaMap_01.xml" gives "areaMap_01"; a name without the ending stays whole.
    static const std::regex suffix(SUFFIX_PATTERN);
    return std::regex_replace(name, suffix, "");
}

AreaMapData AreaMapData::loadFromXml(const pugi::xml_node& root, const std::string& url)
{
    if (!checkXmlRoot(root)) {
        throw engine::Error("Syntax error");
    }
    const pugi::xml_node map =
        root.type() == pugi::node_document
            ? root.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; })
            : root;
    // Filled by position, so the order must follow Header's fields. A missing text attribute
    // becomes an empty string.
    Header header{idOf(url),
                  map.attribute("title").value(),
                  map.attribute("comment").value(),
                  intAttribute(map, "version"),
                  map.attribute("background").value(),
                  intAttribute(map, "width"),
                  intAttribute(map, "height")};
    std::vector<AreaClipping> clippings;
    // Without a "clippings" element the loop runs zero times. Any element name counts as a
    // clipping here, whereas icons must be named "item".
    for (const auto& clip : map.child("clippings").children()) {
        if (clip.type() == pugi::node_element) {
            clippings.emplace_back(intAttribute(clip, "level"), intAttribute(clip, "x"),
                                   intAttribute(clip, "y"), intAttribute(clip, "width"),
                                   intAttribute(clip, "height"));
        }
    }
    std::vector<MapIconData> icons;
    // Icons start as not new; setIsNew can mark them later. An id below 1 throws and abandons the
    // whole load.
    for (const auto& item : map.child("items").children("item")) {
        icons.emplace_back(intAttribute(item, "id"), intAttribute(item, "x"), intAttribute(item, "y"),
                           item.attribute("name").value(), false);
    }
    return AreaMapData(std::move(header), std::move(icons), std::move(clippings));
}

std::optional<AreaClipping> AreaMapData::getClippingByLevel(int level) const
{
    for (const auto& clipping : clippings_) {
        if (clipping.level() == level) {
            return clipping;
        }
    }
    return std::nullopt;
}

} // namespace vesk::quest
