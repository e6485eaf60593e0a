// Fuzz target: the pack reader, with every inline animation evaluated.

#include "vesk/sspjplayer/data/AnimePack.hpp"

#include "FuzzXml.hpp"

// A pack may list animations it does not hold, so null entries are skipped. The descendant query
// needs a name, and front() is undefined on an empty part list, hence the empty name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vesk::sspjplayer;
    return fuzz::readXml(data, size, [](const pugi::xml_node& root) {
        const auto pack = AnimePack::loadXml(root);
        for (const auto& anime : pack->getAllAnimes()) {
            if (anime) {
                fuzz::evaluate(*anime);
            }
        }
        (void)pack->queryDescendantParts(pack->parts().empty() ? "" : pack->parts().front()->name());
    });
}
