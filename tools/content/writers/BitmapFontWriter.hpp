#pragma once
// The bitmap-font description the text layer reads (XML root "font": info, common, one page,
// chars) and the texture-atlas description the asset manager reads ("TextureAtlas" with its
// "imagePath" and one "SubTexture" per region, in pixels of the picture).

#include <string>
#include <vector>

namespace vesk::content {

struct FontGlyph {
    char32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
};

struct BitmapFontModel {
    std::string face;
    int size = 0;
    int lineHeight = 0;
    int base = 0;
    int pageWidth = 0, pageHeight = 0;
    std::string pageFile; // "name.png": the asset manager takes the texture named "name"
    std::vector<FontGlyph> glyphs;
};

struct AtlasRegion {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

[[nodiscard]] std::string writeBitmapFont(const BitmapFontModel& font);
[[nodiscard]] std::string writeTextureAtlas(const std::string& imagePath,
                                            const std::vector<AtlasRegion>& regions);

} // namespace vesk::content
