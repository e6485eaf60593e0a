// Any bytes read as an area-map file either give a map or one of the reader's errors.

#include "vesk/quest/data/AreaMapData.hpp"

#include "engine/app/Error.hpp"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) {
        return 0;
    }
    try {
        const auto map = vesk::quest::AreaMapData::loadFromXml(doc, "quest/a_map_xml/areaMap_01.xml");
        (void)map.getClippingByLevel(2);
    } catch (const vesk::engine::Error&) {
    }
    return 0;
}
