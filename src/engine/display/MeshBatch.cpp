/*
 * Gathers copies of images into one vertex list, four vertices each, already placed in the batch's
 * own space, so that render needs a single drawQuads call. The first image fixes the texture,
 * which the batch keeps alive until clear. Later changes to an image do not reach its copy.
 */
#include "engine/display/MeshBatch.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Texture.hpp"

#include <algorithm>

namespace vesk::engine {

MeshBatch::MeshBatch() = default;

void MeshBatch::addImage(const Image& image, std::optional<Matrix> matrix, float alpha)
{
    // Roots are compared, so different regions of one root can mix. Checking first leaves the
    // batch unchanged when this throws.
    if (texture_ && &texture_->root() != &image.texture()->root()) {
        throw Error("MeshBatch: every image must use the same texture");
    }
    if (!texture_) {
        texture_ = image.texture();
    }
    const Matrix m = matrix ? *matrix : image.transformationMatrix();
    // Both alphas multiply: 0.5 on an image at 0.5 gives 0.25.
    const float a = alpha * image.alpha();
    for (const Vertex& v : image.vertices()) {
        const Point p = m.transform(Point{v.x, v.y});
        Vertex out = v;
        out.x = p.x;
        out.y = p.y;
        if (a < 1) {
            out.color = scaleColor(v.color, a);
        }
        vertices_.push_back(out);
    }
}

void MeshBatch::clear()
{
    vertices_.clear();
    texture_.reset();
}

Rectangle MeshBatch::localBounds() const
{
    if (vertices_.empty()) {
        return {};
    }
    // Starting from a vertex, not zero, keeps the origin out of the bounds.
    float l = vertices_[0].x;
    float t = vertices_[0].y;
    float r = l;
    float b = t;
    for (const Vertex& v : vertices_) {
        l = std::min(l, v.x);
        t = std::min(t, v.y);
        r = std::max(r, v.x);
        b = std::max(b, v.y);
    }
    return {l, t, r - l, b - t};
}

void MeshBatch::render(Renderer& renderer)
{
    if (!vertices_.empty()) {
        renderer.drawQuads(vertices_, texture_.get());
    }
}

void MeshBatch::dispose()
{
    clear();
    DisplayObject::dispose();
}

} // namespace vesk::engine
