#include "engine/display/Quad.hpp"

#include "engine/display/Renderer.hpp"

#include <algorithm>

namespace vesk::engine {

namespace {

// Whether p lies inside the triangle (a, b, c), edges included.
bool inTriangle(Point p, Point a, Point b, Point c)
{
    const auto side = [](Point p1, Point p2, Point p3) {
        return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y);
    };
    const float d1 = side(p, a, b);
    const float d2 = side(p, b, c);
    const float d3 = side(p, c, a);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

} // namespace

Quad::Quad(float width, float height, std::uint32_t rgb)
{
    setRectangle(0, 0, width, height);
    colors_.fill(rgb & 0xFFFFFF);
}

void Quad::setColor(std::uint32_t rgb)
{
    colors_.fill(rgb & 0xFFFFFF);
    verticesDirty_ = true;
}

void Quad::setVertexColor(std::size_t index, std::uint32_t rgb)
{
    colors_.at(index) = rgb & 0xFFFFFF;
    verticesDirty_ = true;
}

void Quad::setVertexAlpha(std::size_t index, float alpha)
{
    alphas_.at(index) = std::clamp(alpha, 0.0f, 1.0f);
    verticesDirty_ = true;
}

void Quad::setRectangle(float x, float y, float width, float height)
{
    positions_ = {Point{x, y}, Point{x + width, y}, Point{x, y + height}, Point{x + width, y + height}};
    uvs_ = {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{1, 1}};
    verticesDirty_ = true;
}

void Quad::setPositionAt(std::size_t index, Point p)
{
    positions_.at(index) = p;
    verticesDirty_ = true;
}

void Quad::setUvAt(std::size_t index, Point uv)
{
    uvs_.at(index) = uv;
    verticesDirty_ = true;
}

const std::array<Vertex, Quad::NUM_VERTICES>& Quad::vertices() const
{
    if (verticesDirty_) {
        verticesDirty_ = false;
        for (std::size_t i = 0; i < NUM_VERTICES; ++i) {
            vertices_[i] = {positions_[i].x, positions_[i].y, uvs_[i].x, uvs_[i].y,
                            packPremultiplied(colors_[i], alphas_[i])};
        }
    }
    return vertices_;
}

Rectangle Quad::localBounds() const
{
    auto [minX, maxX] = std::minmax({positions_[0].x, positions_[1].x, positions_[2].x, positions_[3].x});
    auto [minY, maxY] = std::minmax({positions_[0].y, positions_[1].y, positions_[2].y, positions_[3].y});
    return {minX, minY, maxX - minX, maxY - minY};
}

bool Quad::hitsContent(Point local) const
{
    // Triangles 0-1-2 and 1-3-2: the same two the renderer draws.
    return inTriangle(local, positions_[0], positions_[1], positions_[2]) ||
           inTriangle(local, positions_[1], positions_[3], positions_[2]);
}

void Quad::render(Renderer& renderer)
{
    renderer.drawQuad(vertices(), texturePtr_);
}

} // namespace vesk::engine
