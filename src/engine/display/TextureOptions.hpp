#pragma once
// How a texture made from a file or from pixels is set up.

namespace vesk::engine {

struct TextureOptions {
    // Points per pixel divisor: layout size = pixels / scale.
    float scale = 1;
    bool mipMapping = false;
    // The texture will be drawn into, or drawn often from render textures.
    bool optimizeForRenderToTexture = true;
    // Coordinates outside 0..1 wrap instead of clamping.
    bool repeat = false;

    friend bool operator==(const TextureOptions&, const TextureOptions&) = default;
};

} // namespace vesk::engine
