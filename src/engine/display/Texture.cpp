/*
 * Makes lightweight views onto a shared root texture that owns the pixels. The factories create
 * and fill a root, or derive a smaller view from an existing one, and each view holds shared
 * ownership of its root. Regions are stored in the root's points, so rootUv() needs no knowledge
 * of parent views.
 */
#include "engine/display/Texture.hpp"

#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/TextureError.hpp"

#include <string>
#include <vector>

namespace vesk::engine {

namespace {

Rectangle wholeOf(const ConcreteTexture& root)
{
    return {0, 0, static_cast<float>(root.pixelWidth()) / root.scale(),
            static_cast<float>(root.pixelHeight()) / root.scale()};
}

} // namespace

// Reads root_ and not the parameter, which has been moved from by then. This relies on root_ being
// declared before region_.
Texture::Texture(std::shared_ptr<ConcreteTexture> root) : root_(std::move(root)), region_(wholeOf(*root_)) {}

Texture::Texture(std::shared_ptr<ConcreteTexture> root, const Rectangle& region,
                 std::optional<Rectangle> frame)
    : root_(std::move(root)), region_(region), frame_(frame)
{
}

Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::fromBgra(Renderer& renderer, std::span<const std::uint8_t> pixels,
                                           int width, int height, float scale)
{
    // Dividing the byte count avoids the overflow that width x height x 4 could cause. For 5 x 5,
    // 100 bytes give 5 full rows and pass, while 99 give 4 and throw. Sizes of 0 or less are left
    // to ConcreteTexture::create().
    if (width > 0 && height > 0 &&
        pixels.size() / 4 / static_cast<std::size_t>(width) < static_cast<std::size_t>(height)) {
        throw TextureError("Texture pixels too short: " + std::to_string(pixels.size()) + " bytes for " +
                           std::to_string(width) + "x" + std::to_string(height));
    }
    auto root = ConcreteTexture::create(renderer, width, height, scale, false);
    root->uploadBgra(pixels);
    return std::make_shared<Texture>(std::move(root));
}

std::shared_ptr<Texture> Texture::fromColor(Renderer& renderer, int width, int height, std::uint32_t argb,
                                            float scale)
{
    auto root = ConcreteTexture::create(renderer, width, height, scale, false);
    // The callback is handed to the root itself, so it captures a raw pointer; a shared one would
    // form a cycle that keeps the root alive.
    auto* raw = root.get();
    auto fill = [raw, argb] {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(raw->pixelWidth()) *
                                         static_cast<std::size_t>(raw->pixelHeight()) * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            // Lowest byte first gives BGRA order: 0xFF336699 is written as 99 66 33 FF.
            pixels[i] = static_cast<std::uint8_t>(argb);
            pixels[i + 1] = static_cast<std::uint8_t>(argb >> 8);
            pixels[i + 2] = static_cast<std::uint8_t>(argb >> 16);
            pixels[i + 3] = static_cast<std::uint8_t>(argb >> 24);
        }
        raw->uploadBgra(pixels);
    };
    fill();
    root->setRestoreCallback(fill);
    return std::make_shared<Texture>(std::move(root));
}

std::shared_ptr<Texture> Texture::fromTexture(const std::shared_ptr<Texture>& parent, const Rectangle& region,
                                              std::optional<Rectangle> frame)
{
    if (!parent) {
        throw TextureError("Texture region of a null texture");
    }
    // Regions nest: the parent's own region offsets this one.
    const Rectangle inRoot{parent->region_.x + region.x, parent->region_.y + region.y, region.width,
                           region.height};
    // The new view refers to the root directly, so the parent view need not outlive it. A parent
    // region at (10, 20) and a region at (5, 5) give (15, 25). The parent's frame is not taken
    // into account.
    return std::make_shared<Texture>(parent->root_, inRoot, frame);
}

float Texture::scale() const
{
    return root_->scale();
}

// With a root 100 points wide and a region at x = 50 of width 25, u = 0.5 gives (50 + 12.5) / 100
// = 0.625.
Point Texture::rootUv(Point uv) const
{
    const Rectangle whole = wholeOf(*root_);
    return {(region_.x + uv.x * region_.width) / whole.width,
            (region_.y + uv.y * region_.height) / whole.height};
}

// The callback belongs to the root, so it is shared by all views of that root.
void Texture::setRestoreCallback(std::function<void()> callback)
{
    root_->setRestoreCallback(std::move(callback));
}

} // namespace vesk::engine
