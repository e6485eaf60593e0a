// Fuzz target: the scenario reader on raw bytes, then every query of the model it builds.

#include "vesk/adventure/scenario/ScenarioReader.hpp"

#include "engine/app/Error.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vesk::adventure::scenario;
    // The copy is exactly size bytes long, so under a sanitizer a read past its end is reported;
    // an empty input gives length zero.
    std::vector<std::uint8_t> bytes(data, data + size);
    // Rejecting a document with an engine error is a normal outcome; another exception type
    // escapes and counts as a crash.
    try {
        const auto scenario =
            ScenarioReader::readBuffer(bytes.data(), bytes.size(), "/res/adv/scenario/fuzz/fuzz.xml", "/res");
        for (const auto& node : scenario->resources) {
            (void)scenario->resolvePath(node->src);
        }
        for (const auto& avatar : scenario->getAvatars()) {
            (void)avatar->toCharClothes();
        }
        // A document without scenes yields null here.
        if (const SceneNode* first = scenario->firstScene()) {
            (void)scenario->findSceneById(first->id);
        }
        (void)scenario->getAnimations();
        (void)scenario->toString();
    } catch (const vesk::engine::Error&) {
    }
    return 0;
}
