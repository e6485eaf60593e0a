#pragma once
// A texture that display objects are drawn into. Its content is lost with the GPU context; the
// restore callback (if any) draws it again.

#include "engine/display/Matrix.hpp"
#include "engine/display/Texture.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace vesk::engine {

class DisplayObject;

class RenderTexture : public Texture {
public:
    // Width and height in points; the pixel size is that times the scale. Starts transparent.
    static std::shared_ptr<RenderTexture> create(Renderer& renderer, int width, int height, float scale = 1);
    explicit RenderTexture(std::shared_ptr<ConcreteTexture> root);

    // Draws the object with its own transform, or with `matrix` in its place.
    void draw(Renderer& renderer, DisplayObject& object, std::optional<Matrix> matrix = {}, float alpha = 1);
    // Runs `paint` with the renderer drawing into this texture under `matrix`.
    void drawWith(Renderer& renderer, const Matrix& matrix, const std::function<void(Renderer&)>& paint);
    // Fills with a colour (0xRRGGBB) at the given alpha.
    void clear(Renderer& renderer, std::uint32_t rgb = 0, float alpha = 0);
};

} // namespace vesk::engine
