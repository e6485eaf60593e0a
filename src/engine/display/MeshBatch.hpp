#pragma once
// Many placed, rotated and tinted copies of images of one texture, drawn in one call.

#include "engine/display/DisplayObject.hpp"
#include "engine/display/Vertex.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace vesk::engine {

class Image;
class Texture;

class MeshBatch : public DisplayObject {
public:
    MeshBatch();

    // Adds a copy of the image as it is now, placed by its own transform or by `matrix`, with its
    // alpha times `alpha`. All images must share one root texture (the first decides); an image
    // of another texture throws.
    void addImage(const Image& image, std::optional<Matrix> matrix = {}, float alpha = 1);
    void clear();
    [[nodiscard]] std::size_t numQuads() const { return vertices_.size() / 4; }

    [[nodiscard]] Rectangle localBounds() const override;
    void render(Renderer& renderer) override;
    void dispose() override;

private:
    std::vector<Vertex> vertices_;
    std::shared_ptr<Texture> texture_;
};

} // namespace vesk::engine
