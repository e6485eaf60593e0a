// Fuzz target: any bytes given to the timeline bundle parser; malformed input must end in the
// parser's own error, and what it accepts must serialize and read back.

#include "engine/app/Error.hpp"
#include "engine/timeline/BundleConfig.hpp"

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
    } catch (const vesk::engine::Error&) {
    }
    return 0;
}
