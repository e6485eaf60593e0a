#pragma once
// The screen or dialog that shows item rows: it renders their background once and lends them
// textures.

#include <memory>
#include <string>

namespace vesk::engine {
class Texture;
} // namespace vesk::engine

namespace vesk::common {

class IItemInfoListHost {
public:
    virtual ~IItemInfoListHost() = default;
    // The row background of that size; the host keeps it until it is disposed.
    [[nodiscard]] virtual std::shared_ptr<engine::Texture> getItemBgTexture(int width, int height) = 0;
    // The texture of a button that the host's rows show, or null.
    [[nodiscard]] virtual std::shared_ptr<engine::Texture> getButtonTexture() = 0;
    // The character icon manager, or null; its type belongs to the screens that use it.
    [[nodiscard]] virtual std::shared_ptr<void> getCharIconManager() = 0;
    [[nodiscard]] virtual std::shared_ptr<engine::Texture> getTexture(const std::string& name) = 0;
};

} // namespace vesk::common
