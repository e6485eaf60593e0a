// Fuzz target: any bytes given to the timeline bundle parser; malformed input must end in the
// parser's own error, and what it accepts must serialize and read back.

#include "engine/app/Error.hpp"
#include "engine/timeline/BundleConfig.hpp"
#include "engine/timeline/ClipPlayer.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vesk::engine::BundleConfig;
    try {
        const BundleConfig config =
            BundleConfig::parse(std::string_view(reinterpret_cast<const char*>(data), size));
        const std::string text = config.serialize();
        if (BundleConfig::parse(text).serialize() != text) {
            std::abort();
        }
        // Every accepted clip plays its sequences and reads every frame's states in bounds.
        for (const auto& [name, group] : config.timelines) {
            for (const auto& [linkage, clip] : group.clips) {
                vesk::engine::ClipPlayer player(clip, config.frameRate);
                for (const auto& [sequence, def] : clip.sequences) {
                    player.playSequence(sequence);
                    player.advanceTime(0.5);
                }
                for (int f = 1; f <= clip.frameCount; ++f) {
                    for (std::size_t c = 0; c < clip.children.size(); ++c) {
                        const int region = clip.stateAt(f, c).region;
                        if (region >= static_cast<int>(config.regionNames.size())) {
                            std::abort();
                        }
                    }
                }
            }
        }
    } catch (const vesk::engine::Error&) {
    }
    return 0;
}
