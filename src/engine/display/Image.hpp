#pragma once
// A quad showing a texture (or a region of one) at the texture's size in points.

#include "engine/display/Quad.hpp"

#include <memory>

namespace vesk::engine {

class Image : public Quad {
public:
    explicit Image(std::shared_ptr<Texture> texture);

    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return texture_; }
    // Replaces the texture and takes its size.
    void setTexture(std::shared_ptr<Texture> texture);

    [[nodiscard]] Rectangle localBounds() const override;
    void dispose() override;

protected:
    // Lays the four vertices out on the texture's rectangle (undoing any distortion).
    void resetGeometry();

private:
    std::shared_ptr<Texture> texture_;
};

} // namespace vesk::engine
