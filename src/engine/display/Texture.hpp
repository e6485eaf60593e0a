#pragma once
// A view of a GPU texture: the whole of it or a region, optionally with a frame that trims or
// pads it (atlas sub-textures). Sizes are in points (pixels / scale).

#include "engine/display/Point.hpp"
#include "engine/display/Rectangle.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace vesk::engine {

class ConcreteTexture;
class Renderer;

class Texture {
public:
    // A texture of BGRA pixels with straight alpha (premultiplied at upload). Throws TextureError
    // for a size of 0, above the GPU's maximum, or pixels shorter than width x height x 4.
    static std::shared_ptr<Texture> fromBgra(Renderer& renderer, std::span<const std::uint8_t> pixels,
                                             int width, int height, float scale = 1);
    // A texture of one colour (0xAARRGGBB, straight alpha).
    static std::shared_ptr<Texture> fromColor(Renderer& renderer, int width, int height, std::uint32_t argb,
                                              float scale = 1);
    // A view of `region` (in the parent's points); `frame` places it in a larger or smaller box.
    static std::shared_ptr<Texture> fromTexture(const std::shared_ptr<Texture>& parent,
                                                const Rectangle& region, std::optional<Rectangle> frame = {});

    explicit Texture(std::shared_ptr<ConcreteTexture> root);
    Texture(std::shared_ptr<ConcreteTexture> root, const Rectangle& region, std::optional<Rectangle> frame);
    virtual ~Texture();

    // The size that images of this texture take: the frame's size when there is one.
    [[nodiscard]] float width() const { return frame_ ? frame_->width : region_.width; }
    [[nodiscard]] float height() const { return frame_ ? frame_->height : region_.height; }
    [[nodiscard]] float scale() const;
    // The region in the root texture's points and the frame (x, y are usually <= 0).
    [[nodiscard]] const Rectangle& region() const { return region_; }
    [[nodiscard]] const std::optional<Rectangle>& frame() const { return frame_; }
    [[nodiscard]] ConcreteTexture& root() const { return *root_; }
    [[nodiscard]] const std::shared_ptr<ConcreteTexture>& rootPtr() const { return root_; }
    // Maps a coordinate in [0, 1] over this texture's region to one over the root.
    [[nodiscard]] Point rootUv(Point uv) const;

    // Runs after a lost GPU context was restored; it refills the root texture.
    void setRestoreCallback(std::function<void()> callback);

private:
    std::shared_ptr<ConcreteTexture> root_;
    Rectangle region_;
    std::optional<Rectangle> frame_;
};

} // namespace vesk::engine
