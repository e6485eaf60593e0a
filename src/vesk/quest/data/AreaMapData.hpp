#pragma once
// The area map as its XML file describes it: the background picture and the map's size in map
// units, the area icons and the numbered clippings, in file order.

#include "vesk/quest/data/AreaClipping.hpp"
#include "vesk/quest/data/MapIconData.hpp"

#include <optional>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
} // namespace pugi

namespace vesk::quest {

class AreaMapData {
public:
    // Matches ".xml" and at most one more character at the end of a file name.
    static constexpr const char* SUFFIX_PATTERN = R"(\.xml.?$)";
    static constexpr const char* ROOT_NAME = "areaMap";

    struct Header {
        std::string id;
        std::string title;
        std::string comment;
        int version = 0;
        std::string background;
        int width = 0;
        int height = 0;
    };

    // Throws Error "item id {id} が重複しています" for a second icon of an id.
    AreaMapData(Header header, std::vector<MapIconData> icons, std::vector<AreaClipping> clippings);

    // True when the root element's local name is "areaMap"; ArgumentError "xml is null" for none.
    [[nodiscard]] static bool checkXmlRoot(const pugi::xml_node& root);
    // Reads a parsed file; the URL gives the id. Throws ArgumentError "xml is null", Error
    // "Syntax error" for another root, and the icons' and the constructor's errors.
    [[nodiscard]] static AreaMapData loadFromXml(const pugi::xml_node& root, const std::string& url);
    // The file name after the last "/" without its ".xml" (or ".xmlz") ending.
    [[nodiscard]] static std::string idOf(const std::string& url);

    [[nodiscard]] const std::string& id() const { return header_.id; }
    [[nodiscard]] const std::string& title() const { return header_.title; }
    [[nodiscard]] const std::string& comment() const { return header_.comment; }
    [[nodiscard]] int version() const { return header_.version; }
    [[nodiscard]] const std::string& background() const { return header_.background; }
    [[nodiscard]] int width() const { return header_.width; }
    [[nodiscard]] int height() const { return header_.height; }
    [[nodiscard]] const std::vector<MapIconData>& icons() const { return icons_; }
    [[nodiscard]] const std::vector<AreaClipping>& clippings() const { return clippings_; }
    // The highest icon id, -1 without icons.
    [[nodiscard]] int maxIconId() const { return maxIconId_; }
    // The first clipping of the level in file order.
    [[nodiscard]] std::optional<AreaClipping> getClippingByLevel(int level) const;

private:
    Header header_;
    std::vector<MapIconData> icons_;
    std::vector<AreaClipping> clippings_;
    int maxIconId_ = -1;
};

} // namespace vesk::quest
