#pragma once
// Where a menu row gets its pictures: the screen or dialog that shows the list, by cell name.

#include <memory>
#include <string>

namespace vesk::engine {
class Texture;
} // namespace vesk::engine

namespace vesk::common {

class ITextureSource {
public:
    virtual ~ITextureSource() = default;
    // Null when the source has no such cell.
    [[nodiscard]] virtual std::shared_ptr<engine::Texture> getTexture(const std::string& name) const = 0;
};

} // namespace vesk::common
