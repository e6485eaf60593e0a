#pragma once
// What the renderer's textures share with it: whether the GL context still lives, its limits,
// and the list of live textures to restore after a context loss.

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

    void track(const std::shared_ptr<ConcreteTexture>& texture)
    {
        std::erase_if(textures, [](const auto& weak) { return weak.expired(); });
        textures.push_back(texture);
    }
};

} // namespace vesk::engine::detail
