// Particle effects from their descriptions, as particle-designer XML in the "z" container.

#include "content/build/Source.hpp"
#include "content/writers/ParticleConfigWriter.hpp"

namespace vesk::content {

void buildParticle(const Source& source, FileTree& tree)
{
    addOutput(tree, source.output(".pexz"), zOf(ParticleConfigWriter::write(source.description)));
}

} // namespace vesk::content
