/*
 * Holds four vertices and passes them to the renderer. Straight colours and alphas are stored
 * apart from them: a setter marks them dirty, and the next vertices() call packs them
 * premultiplied. Positions and texture coordinates go directly into the vertices, so bounds and
 * hit tests follow moved corners at once.
 */
#include "engine/display/Quad.hpp"

#include "engine/display/Renderer.hpp"

#include <algorithm>

namespace vesk::engine {

namespace {

// Whether p lies inside the triangle (a, b, c), edges included.
bool inTriangle(Point p, Point a, Point b, Point c)
{
    // A cross product whose sign tells on which side of the line p2-p3 the point p1 lies.
    const auto side = [](Point p1, Point p2, Point p3) {
        return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y);
    };
    const float d1 = side(p, a, b);
    const float d2 = side(p, b, c);
    const float d3 = side(p, c, a);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    // Mixed signs mean outside, whichever way the triangle winds. For (0,0), (1,0), (0,1) the
    // point (1,1) gives d1 = 1 and d2 = -1, so it is out; a zero, on an edge, never excludes.
    return !(negative && positive);
}

} // namespace

Quad::Quad(float width, float height, std::uint32_t rgb) : DisplayObject(this)
{
    setRectangle(0, 0, width, height);
    // The dirty flag starts out true, so the first vertices() call packs these.
    colors_.fill(rgb & 0xFFFFFF);
}

void Quad::setColor(std::uint32_t rgb)
{
    colors_.fill(rgb & 0xFFFFFF);
    colorsDirty_ = true;
}

void Quad::setVertexColor(std::size_t index, std::uint32_t rgb)
{
    // An index above 3 throws std::out_of_range before anything changes.
    colors_.at(index) = rgb & 0xFFFFFF;
    colorsDirty_ = true;
}

void Quad::setVertexAlpha(std::size_t index, float alpha)
{
    alphas_.at(index) = std::clamp(alpha, 0.0f, 1.0f);
    colorsDirty_ = true;
}

void Quad::setRectangle(float x, float y, float width, float height)
{
    const Point corners[] = {{x, y}, {x + width, y}, {x, y + height}, {x + width, y + height}};
    // Maps the whole texture; a subclass showing a region sets its own coordinates afterwards.
    const Point uvs[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (std::size_t i = 0; i < NUM_VERTICES; ++i) {
        vertices_[i].x = corners[i].x;
        vertices_[i].y = corners[i].y;
        vertices_[i].u = uvs[i].x;
        vertices_[i].v = uvs[i].y;
    }
}

void Quad::setPositionAt(std::size_t index, Point p)
{
    // The checked access comes first, so the unchecked one below it has a valid index.
    vertices_.at(index).x = p.x;
    vertices_[index].y = p.y;
}

void Quad::setUvAt(std::size_t index, Point uv)
{
    vertices_.at(index).u = uv.x;
    vertices_[index].v = uv.y;
}

void Quad::packColors() const
{
    // Const, as it runs from the const vertices(); the flag and the vertices are mutable for this.
    colorsDirty_ = false;
    for (std::size_t i = 0; i < NUM_VERTICES; ++i) {
        vertices_[i].color = packPremultiplied(colors_[i], alphas_[i]);
    }
}

Rectangle Quad::localBounds() const
{
    const auto& v = vertices_;
    // Corners may have swapped sides, so all four are compared and the size never comes out
    // negative.
    auto [minX, maxX] = std::minmax({v[0].x, v[1].x, v[2].x, v[3].x});
    auto [minY, maxY] = std::minmax({v[0].y, v[1].y, v[2].y, v[3].y});
    return {minX, minY, maxX - minX, maxY - minY};
}

bool Quad::hitsContent(Point local) const
{
    // Triangles 0-1-2 and 1-3-2: the same two the renderer draws.
    const Point p[] = {vertexPosition(0), vertexPosition(1), vertexPosition(2), vertexPosition(3)};
    return inTriangle(local, p[0], p[1], p[2]) || inTriangle(local, p[1], p[3], p[2]);
}

void Quad::render(Renderer& renderer)
{
    // Going through vertices() packs pending colour changes before the draw.
    renderer.drawQuad(vertices(), texturePtr_);
}

} // namespace vesk::engine
