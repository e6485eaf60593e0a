/*
 * Puts a particle simulation on the display list. advanceTime steps system_; render has it write
 * straight-colour quads into quads_, converts them into vertices_ and hands those to the renderer
 * with the one texture. Both buffers are members so that their capacity is reused between frames.
 * Once disposed, the emitter neither advances nor draws.
 */
#include "engine/particles/ParticleEmitter.hpp"

#include "engine/display/Renderer.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/Vertex.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::engine {
namespace {

constexpr int GL_ONE = 1;
constexpr int GL_SRC_ALPHA = 770;

// Straight RGBA floats to the renderer's premultiplied bytes.
std::uint32_t premultiplied(const ParticleVertex& v)
{
    const auto byte = [](float c) {
        // Clamped first so that a channel cannot spill into its neighbour, then rounded by adding
        // a half: 0.5 gives 127.5 + 0.5 = 128.
        return static_cast<std::uint32_t>(std::clamp(c, 0.0f, 1.0f) * 255 + 0.5f);
    };
    // Red takes the lowest byte and alpha the highest.
    return byte(v.r * v.a) | (byte(v.g * v.a) << 8) | (byte(v.b * v.a) << 16) | (byte(v.a) << 24);
}

BlendMode blendOf(const ParticleConfig& c)
{
    // Additive designs use (SRC_ALPHA or ONE, ONE); everything else draws as normal.
    return c.blendDestination == GL_ONE && (c.blendSource == GL_SRC_ALPHA || c.blendSource == GL_ONE)
               ? BlendMode::Add
               : BlendMode::Normal;
}

} // namespace

ParticleEmitter::ParticleEmitter(ParticleConfig config, std::shared_ptr<Texture> texture, std::uint32_t seed)
    : system_(std::move(config), seed), texture_(std::move(texture))
{
    // The texture must not be null. Its corners are looked up in root coordinates, so that a
    // region shows only its own part. The aspect is height over width, 0.5 for 64 x 32, with 1
    // replacing a division by zero width.
    const Point topLeft = texture_->rootUv({0, 0});
    const Point bottomRight = texture_->rootUv({1, 1});
    frame_ = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y,
              texture_->width() > 0 ? texture_->height() / texture_->width() : 1.0f};
    // The config was moved into system_, so it is read back from there.
    setBlendMode(blendOf(system_.config()));
}

void ParticleEmitter::advanceTime(double seconds)
{
    if (!disposed()) {
        system_.advanceTime(seconds);
    }
}

Rectangle ParticleEmitter::localBounds() const
{
    // Without particles the loop would leave infinite bounds, so an empty box at the emitter's
    // position is returned.
    if (system_.count() == 0) {
        return {static_cast<float>(system_.emitterX()), static_cast<float>(system_.emitterY()), 0, 0};
    }
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const Particle& p : system_.particles()) {
        // Size is the quad's width, so a tall texture needs more: size 10 with aspect 2 reaches 10
        // units each way.
        const auto half = static_cast<float>(std::max(0.0, p.size) * 0.5 * std::max(1.0f, frame_.aspect));
        left = std::min(left, static_cast<float>(p.x) - half);
        right = std::max(right, static_cast<float>(p.x) + half);
        top = std::min(top, static_cast<float>(p.y) - half);
        bottom = std::max(bottom, static_cast<float>(p.y) + half);
    }
    return {left, top, right - left, bottom - top};
}

void ParticleEmitter::render(Renderer& renderer)
{
    if (disposed() || system_.count() == 0) {
        return;
    }
    system_.vertices(quads_, frame_);
    vertices_.resize(quads_.size());
    for (std::size_t i = 0; i < quads_.size(); ++i) {
        const ParticleVertex& q = quads_[i];
        vertices_[i] = Vertex{q.x, q.y, q.u, q.v, premultiplied(q)};
    }
    renderer.drawQuads(vertices_, texture_.get());
}

void ParticleEmitter::dispose()
{
    system_.stop(true);
    quads_.clear();
    vertices_.clear();
    DisplayObject::dispose();
}

} // namespace vesk::engine
