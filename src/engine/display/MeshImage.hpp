#pragma once
// An image whose four corner vertices can be moved freely (each keeps its texture coordinate),
// for distorted drawing. Hit tests follow the distorted shape.

#include "engine/display/Image.hpp"

namespace vesk::engine {

class MeshImage : public Image {
public:
    using Image::Image;

    // Index: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; position in own space.
    void setVertexPosition(std::size_t index, Point position) { setPositionAt(index, position); }
    // Back to the texture's rectangle.
    void resetVertices() { resetGeometry(); }

    [[nodiscard]] Rectangle localBounds() const override { return Quad::localBounds(); }
};

} // namespace vesk::engine
