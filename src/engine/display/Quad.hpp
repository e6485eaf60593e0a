#pragma once
// A rectangle of four vertices, each with its own colour and alpha. Vertex order: top-left,
// top-right, bottom-left, bottom-right.

#include "engine/display/DisplayObject.hpp"
#include "engine/display/Vertex.hpp"

#include <array>
#include <cstdint>

namespace vesk::engine {

class Texture;

class Quad : public DisplayObject {
public:
    static constexpr std::size_t NUM_VERTICES = 4;

    Quad(float width, float height, std::uint32_t rgb = 0xFFFFFF);

    // 0xRRGGBB of all vertices, or of one.
    void setColor(std::uint32_t rgb);
    [[nodiscard]] std::uint32_t vertexColor(std::size_t index) const { return colors_.at(index); }
    void setVertexColor(std::size_t index, std::uint32_t rgb);
    [[nodiscard]] float vertexAlpha(std::size_t index) const { return alphas_.at(index); }
    void setVertexAlpha(std::size_t index, float alpha);

    [[nodiscard]] Point vertexPosition(std::size_t index) const
    {
        const Vertex& v = vertices_.at(index);
        return {v.x, v.y};
    }
    [[nodiscard]] const Texture* texture() const { return texturePtr_; }

    // The vertices in the object's own space, ready for the renderer.
    [[nodiscard]] const std::array<Vertex, NUM_VERTICES>& vertices() const
    {
        if (colorsDirty_) {
            packColors();
        }
        return vertices_;
    }

    [[nodiscard]] Rectangle localBounds() const override;
    // Final: the renderer batches quads without calling it (see asQuad).
    void render(Renderer& renderer) final;

protected:
    // Sets the four corners of the rectangle (x, y, x + w, y + h) and resets the texture mapping.
    void setRectangle(float x, float y, float width, float height);
    void setPositionAt(std::size_t index, Point p);
    void setUvAt(std::size_t index, Point uv);
    void setTexturePtr(const Texture* texture) { texturePtr_ = texture; }
    [[nodiscard]] bool hitsContent(Point local) const override;

private:
    void packColors() const;

    // Positions and texture coordinates live here; colours are packed from the straight ones.
    mutable std::array<Vertex, NUM_VERTICES> vertices_{};
    mutable bool colorsDirty_ = true;
    const Texture* texturePtr_ = nullptr;
    std::array<std::uint32_t, NUM_VERTICES> colors_{};
    std::array<float, NUM_VERTICES> alphas_{1, 1, 1, 1};
};

} // namespace vesk::engine
