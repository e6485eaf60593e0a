#pragma once
// Writes a particle-designer emitter configuration (".pex" XML) from a JSON description whose
// keys are the configuration's element names (docs/formats.md, "Particle effects").

#include "content/art/JsonFields.hpp"

#include <string>

namespace vesk::content {

class ParticleConfigWriter {
public:
    static constexpr int kMaxParticles = 100000;

    // The XML text, elements in a fixed order, only those the description gives. Throws
    // vesk::engine::Error on an unknown key, a value of the wrong shape or out of range.
    [[nodiscard]] static std::string write(const Json& description);
};

} // namespace vesk::content
