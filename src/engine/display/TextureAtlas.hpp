#pragma once
// Named regions of one texture, described by XML with a "TextureAtlas" root and one
// "SubTexture" element per region (name, x, y, width, height, optional frameX, frameY,
// frameWidth, frameHeight). Coordinates are pixels of the texture; they are divided by its scale.

#include "engine/display/Rectangle.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
}

namespace vesk::engine {

class Texture;

class TextureAtlas {
public:
    // Throws TextureError when the XML does not parse, has another root or a bad SubTexture.
    TextureAtlas(std::shared_ptr<Texture> texture, std::string_view xml);
    // The same from XML already parsed.
    TextureAtlas(std::shared_ptr<Texture> texture, const pugi::xml_document& xml);

    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return texture_; }
    // The region's texture, or null when the atlas has no region of that name.
    [[nodiscard]] std::shared_ptr<Texture> texture(const std::string& name) const;
    // Regions whose names start with the prefix, sorted by name.
    [[nodiscard]] std::vector<std::shared_ptr<Texture>> textures(const std::string& prefix = {}) const;
    [[nodiscard]] std::vector<std::string> names(const std::string& prefix = {}) const;

private:
    void read(const pugi::xml_document& xml);

    struct Entry {
        Rectangle region;
        std::optional<Rectangle> frame;
    };
    std::shared_ptr<Texture> texture_;
    std::map<std::string, Entry> entries_;
};

} // namespace vesk::engine
