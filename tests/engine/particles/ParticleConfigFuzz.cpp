// Fuzz target: any bytes given to the particle configuration parser and, when accepted, a
// short simulation; malformed input must end in the parser's own error.

#include "engine/app/Error.hpp"
#include "engine/particles/ParticleSystem.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        auto config =
            vesk::engine::ParticleConfig::parse(std::string_view(reinterpret_cast<const char*>(data), size));
        config.maxParticles = std::min(config.maxParticles, 500);
        vesk::engine::ParticleSystem system(config);
        system.start();
        for (int i = 0; i < 10; ++i) {
            system.advanceTime(0.05);
        }
    } catch (const vesk::engine::Error&) {
    }
    return 0;
}
