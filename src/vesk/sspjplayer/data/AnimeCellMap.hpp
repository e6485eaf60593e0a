#pragma once
// One entry of a split pack's animation list: an animation kept in a file of its own, and the
// ids of the cell maps it uses.

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace vesk::sspjplayer {

struct AnimeCellMap {
    std::string name;
    std::vector<int> mapIds;

    // From an "animeCellmap" element: attributes "name" and "mapId" (ids split at white space).
    [[nodiscard]] static AnimeCellMap loadXml(const pugi::xml_node& elem);
};

} // namespace vesk::sspjplayer
