// Fuzz target: the cell-map reader and its lookups.

#include "vesk/sspjplayer/data/CellMap.hpp"

#include "FuzzXml.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vesk::sspjplayer;
    return fuzz::readXml(data, size, [](const pugi::xml_node& root) {
        const auto map = CellMap::loadXml(root);
        // Taking the names from the map itself drives the lookup into its found path, which
        // arbitrary names would seldom reach; repeated names are looked up again.
        for (const auto& cell : map->cells()) {
            (void)map->getCell(cell->name(), false);
        }
        (void)map->cloneWithoutTexture();
    });
}
