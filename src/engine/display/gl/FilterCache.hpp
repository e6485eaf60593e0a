#pragma once
// A filtered object's last offscreen pass: the batches its content was drawn with and the
// textures that pass produced. The renderer draws the textures again while a new recording of
// the content matches the stored one.

#include "engine/display/BlendMode.hpp"
#include "engine/display/Rectangle.hpp"
#include "engine/display/Vertex.hpp"
#include "engine/display/gl/DrawEffect.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::engine {
class ConcreteTexture;
}

namespace vesk::engine::detail {

struct GpuContext;

// One batch as the renderer would have sent it, with its vertices relative to the pass's corner.
struct RecordedBatch {
    unsigned texture = 0;
    // The texture's content version, so that new pixels under the same name tell.
    std::uint64_t version = 0;
    bool straight = false;
    BlendMode blend = BlendMode::Normal;
    std::optional<DrawEffect> effect;
    bool clipped = false;
    Rectangle clip;
    std::size_t vertexCount = 0;
    // Pixel size of the texture; 0 when not known.
    int textureWidth = 0;
    int textureHeight = 0;

    friend bool operator==(const RecordedBatch&, const RecordedBatch&) = default;
};

struct FilterRecording {
    float originX = 0;
    float originY = 0;
    std::vector<RecordedBatch> batches;
    std::vector<Vertex> vertices;

    void clear(float x, float y)
    {
        originX = x;
        originY = y;
        batches.clear();
        vertices.clear();
    }

    // The union of the drawn quads, each cut to its clip; empty when nothing was drawn.
    [[nodiscard]] Rectangle inkBounds() const
    {
        Rectangle ink;
        const Vertex* next = vertices.data();
        for (const RecordedBatch& batch : batches) {
            const Vertex* end = next + batch.vertexCount;
            if (next == end) {
                continue;
            }
            float left = next->x;
            float top = next->y;
            float right = left;
            float bottom = top;
            for (; next != end; ++next) {
                left = std::min(left, next->x);
                top = std::min(top, next->y);
                right = std::max(right, next->x);
                bottom = std::max(bottom, next->y);
            }
            Rectangle drawn{left, top, right - left, bottom - top};
            if (batch.clipped) {
                drawn = drawn.intersection(batch.clip);
            }
            ink = ink.united(drawn);
        }
        return ink;
    }

    // Makes (x, y) the corner the vertices and clips are relative to.
    void moveOrigin(float x, float y)
    {
        const float dx = x - originX;
        const float dy = y - originY;
        for (Vertex& v : vertices) {
            v.x -= dx;
            v.y -= dy;
        }
        for (RecordedBatch& batch : batches) {
            if (batch.clipped) {
                batch.clip.x -= dx;
                batch.clip.y -= dy;
            }
        }
        originX = x;
        originY = y;
    }

    [[nodiscard]] bool sameContent(const FilterRecording& other) const
    {
        return batches == other.batches && vertices.size() == other.vertices.size() &&
               (vertices.empty() ||
                std::memcmp(vertices.data(), other.vertices.data(), vertices.size() * sizeof(Vertex)) == 0);
    }
};

struct FilterCache {
    // The context the textures live in; a cache met under another renderer starts over.
    const GpuContext* context = nullptr;
    int width = 0;
    int height = 0;
    // Blur radii in pixels of a glow (0 for other filters).
    std::array<float, 2> blur{};
    FilterRecording drawn;
    std::shared_ptr<ConcreteTexture> content;
    std::shared_ptr<ConcreteTexture> glow;
    // Content versions of the textures when drawn; a restored context gives them new ones.
    std::uint64_t contentVersion = 0;
    std::uint64_t glowVersion = 0;
};

} // namespace vesk::engine::detail
