// Any bytes read as a board file either give a board or one of the reader's errors.

#include "vesk/quest/data/hex/HexMapData.hpp"

#include "engine/app/ArgumentError.hpp"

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
        const auto board = vesk::quest::HexMapData::loadFromXml(doc);
        (void)board.getPage(board.maxPageNum());
    } catch (const vesk::engine::ArgumentError&) {
    }
    return 0;
}
