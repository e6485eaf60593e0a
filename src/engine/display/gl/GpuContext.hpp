#pragma once
// What the renderer's textures share with it: whether the GL context still lives, its limits,
// the list of live textures to restore after a context loss, the source of texture content
// versions and the time spent in the GL calls of the textures and of the renderer.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace vesk::engine {
class ConcreteTexture;
}

namespace vesk::engine::detail {

struct GpuContext {
    bool alive = true;
    int maxTextureSize = 0;
    bool bgraUpload = false;
    std::vector<std::weak_ptr<ConcreteTexture>> textures;
    std::size_t pruneAt = 64;
    // 0 is the renderer's own white texture.
    std::uint64_t nextContentVersion = 1;
    // Wall time in the GL calls that make texture storage and upload pixels into it.
    std::chrono::steady_clock::duration textureTime{};
    // Wall time in the renderer's other GL calls: targets, clears, state, draws and read-backs.
    std::chrono::steady_clock::duration drawTime{};

    void track(const std::shared_ptr<ConcreteTexture>& texture)
    {
        // Dropping expired entries only when the list has doubled keeps tracking amortised O(1).
        if (textures.size() >= pruneAt) {
            std::erase_if(textures, [](const auto& weak) { return weak.expired(); });
            pruneAt = std::max<std::size_t>(64, textures.size() * 2);
        }
        textures.push_back(texture);
    }
};

} // namespace vesk::engine::detail
