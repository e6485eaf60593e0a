/*
 * Wraps a root texture as a drawing target and passes each operation on to the renderer with that
 * root. Creation makes the root, wraps it and clears it before handing it out.
 */
#include "engine/display/RenderTexture.hpp"

#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Renderer.hpp"

namespace vesk::engine {

RenderTexture::RenderTexture(std::shared_ptr<ConcreteTexture> root) : Texture(std::move(root)) {}

std::shared_ptr<RenderTexture> RenderTexture::create(Renderer& renderer, int width, int height, float scale)
{
    // Casting to int drops the fraction: 25 points at scale 1.5 make 37 pixels.
    auto root = ConcreteTexture::create(renderer, static_cast<int>(static_cast<float>(width) * scale),
                                        static_cast<int>(static_cast<float>(height) * scale), scale, true);
    auto texture = std::make_shared<RenderTexture>(std::move(root));
    // The default arguments clear to alpha 0, so it starts transparent.
    texture->clear(renderer);
    return texture;
}

void RenderTexture::draw(Renderer& renderer, DisplayObject& object, std::optional<Matrix> matrix, float alpha)
{
    // A given matrix replaces the object's transform, whereas the alphas multiply.
    const Matrix m = matrix ? *matrix : object.transformationMatrix();
    renderer.drawIntoTexture(root(), m, alpha * object.alpha(), [&object](Renderer& r) {
        // An invisible object paints nothing. Matrix and alpha already went to drawIntoTexture, so
        // just the content is drawn here.
        if (object.visible()) {
            r.renderObjectContent(object);
        }
    });
}

void RenderTexture::drawWith(Renderer& renderer, const Matrix& matrix,
                             const std::function<void(Renderer&)>& paint)
{
    renderer.drawIntoTexture(root(), matrix, 1, paint);
}

void RenderTexture::clear(Renderer& renderer, std::uint32_t rgb, float alpha)
{
    renderer.clearTexture(root(), rgb, alpha);
}

} // namespace vesk::engine
