/*
 * Loads the attribute tracks of one part and reads stepped values from them at a given time. Each
 * track sits in the slot numbered by its kind's id, so lookup is a plain array access. The getters
 * take the key findLeftKey returns for the time, without interpolating, and convert its variant
 * value to the requested type.
 */
#include "vesk/sspjplayer/data/PartAnime.hpp"

#include "vesk/sspjplayer/data/LoaderUtil.hpp"

#include <cmath>
#include <limits>

namespace vesk::sspjplayer {

std::shared_ptr<const PartAnime> PartAnime::loadXml(const pugi::xml_node& elem)
{
    Slots slots;
    for (const pugi::xml_node attr : elem.child("attributes").children("attribute")) {
        const AttributeKind& kind = AttributeKind::parse(attr.attribute("tag").value());
        slots[static_cast<std::size_t>(kind.id())] = Attribute::parseXml(attr, kind);
    }
    return std::make_shared<const PartAnime>(std::string(LoaderUtil::childText(elem, "partName")),
                                             std::move(slots));
}

int PartAnime::getAttrInt(const AttributeKind& kind, int time, int defaultVal) const
{
    const Attribute* track = attribute(kind);
    const AttributeValue* value = track ? track->findLeftKey(time) : nullptr;
    if (!value) {
        return defaultVal;
    }
    const double* number = std::get_if<double>(value);
    // NaN fails the trunc comparison and infinities fail the range test, so the cast only sees
    // whole numbers that fit. A key of 2.5 gives 0, not defaultVal, since a key does exist.
    if (!number || std::trunc(*number) != *number || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(*number);
}

bool PartAnime::getAttrBoolean(const AttributeKind& kind, int time, bool defaultVal) const
{
    const Attribute* track = attribute(kind);
    const AttributeValue* value = track ? track->findLeftKey(time) : nullptr;
    if (!value) {
        return defaultVal;
    }
    if (const bool* flag = std::get_if<bool>(value)) {
        return *flag;
    }
    if (const double* number = std::get_if<double>(value)) {
        return *number != 0 && !std::isnan(*number);
    }
    // A value that is neither Boolean nor number counts as true just by being there.
    return true;
}

const CellRef* PartAnime::getCellRef(int time) const
{
    const Attribute* track = attribute(AttributeKind::CELL);
    if (!track) {
        return nullptr;
    }
    const AttributeValue* value = track->findLeftKey(time);
    if (!value) {
        // Before the first key the part already shows that key's cell, unlike the other getters,
        // which fall back to a default. This needs a track with at least one key.
        value = &track->keys().front().value;
    }
    return std::get_if<CellRef>(value);
}

} // namespace vesk::sspjplayer
