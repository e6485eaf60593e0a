#pragma once
// The animation of one part within one animation: a track slot per attribute kind, empty where
// the part has no track of that kind.

#include "vesk/sspjplayer/data/Attribute.hpp"

#include <pugixml.hpp>

#include <array>
#include <memory>
#include <string>

namespace vesk::sspjplayer {

class PartAnime {
public:
    using Slots = std::array<std::shared_ptr<const Attribute>, AttributeKind::NUM_OF_KINDS>;

    PartAnime(std::string partName, Slots attributes)
        : partName_(std::move(partName)), attributes_(std::move(attributes))
    {
    }

    // From a "partAnime" element: "partName" and "attributes" / "attribute"; a later attribute of
    // the same tag replaces an earlier one.
    [[nodiscard]] static std::shared_ptr<const PartAnime> loadXml(const pugi::xml_node& elem);

    [[nodiscard]] const std::string& partName() const { return partName_; }
    [[nodiscard]] const Slots& attributes() const { return attributes_; }
    [[nodiscard]] const Attribute* attribute(const AttributeKind& kind) const
    {
        return attributes_[static_cast<std::size_t>(kind.id())].get();
    }
    [[nodiscard]] bool hasAttr(const AttributeKind& kind) const { return attribute(kind) != nullptr; }

    // The left key at `time` as an integer; `defaultVal` without a track or before its first
    // key; 0 when the value is not a whole number in the int range.
    [[nodiscard]] int getAttrInt(const AttributeKind& kind, int time, int defaultVal) const;
    // The left key at `time` as a Boolean; `defaultVal` without a track or before its first key.
    [[nodiscard]] bool getAttrBoolean(const AttributeKind& kind, int time, bool defaultVal) const;
    // The CELL left key at `time`, the first CELL key before it; null without a CELL track.
    [[nodiscard]] const CellRef* getCellRef(int time) const;

private:
    std::string partName_;
    Slots attributes_;
};

} // namespace vesk::sspjplayer
