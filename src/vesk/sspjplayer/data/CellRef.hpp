#pragma once
// The value of a CELL key: a cell of the pack's cell map with index `mapId`, by name.

#include <pugixml.hpp>

#include <string>

namespace vesk::sspjplayer {

class CellRef {
public:
    CellRef() = default;
    CellRef(int mapId, std::string name) : mapId_(mapId), name_(std::move(name)) {}

    // From a key's "value" element with children "mapId" and "name".
    [[nodiscard]] static CellRef parse(const pugi::xml_node& value);

    [[nodiscard]] int mapId() const { return mapId_; }
    [[nodiscard]] const std::string& name() const { return name_; }

    [[nodiscard]] bool equals(const CellRef& other) const { return *this == other; }
    friend bool operator==(const CellRef&, const CellRef&) = default;

private:
    int mapId_ = 0;
    std::string name_;
};

} // namespace vesk::sspjplayer
