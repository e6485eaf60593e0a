// Fuzz target: the reader of a split animation file, with its frame tables built.

#include "vesk/sspjplayer/data/Anime.hpp"

#include "FuzzXml.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vesk::sspjplayer;
    return fuzz::readXml(data, size, [](const pugi::xml_node& root) {
        const auto anime = Anime::loadXml(root);
        fuzz::evaluate(*anime);
        (void)anime->getRequiredCellMapIds();
    });
}
