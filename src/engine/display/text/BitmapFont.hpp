#pragma once
// A bitmap font read from its ".fnt" XML description (root "font") over one page picture.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pugi {
class xml_document;
}

namespace vesk::engine {

struct BitmapChar {
    char32_t id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;
    int xAdvance = 0;
};

class BitmapFont {
public:
    // Parses the description for a page picture of the given size. Throws Error on malformed XML,
    // a missing "font" root or a glyph that does not lie wholly inside the page.
    [[nodiscard]] static BitmapFont parse(std::string_view xml, int pageWidth, int pageHeight);
    // The same from the description already parsed.
    [[nodiscard]] static BitmapFont read(const pugi::xml_document& xml, int pageWidth, int pageHeight);

    [[nodiscard]] const std::string& face() const { return face_; }
    [[nodiscard]] float size() const { return size_; } // the size it was drawn at
    [[nodiscard]] float lineHeight() const { return lineHeight_; }
    [[nodiscard]] float baseline() const { return baseline_; }
    [[nodiscard]] int pageWidth() const { return pageWidth_; }
    [[nodiscard]] int pageHeight() const { return pageHeight_; }
    [[nodiscard]] const BitmapChar* find(char32_t c) const;
    // The glyph drawn for a character the font lacks: '?', then a space; null when it has neither.
    [[nodiscard]] const BitmapChar* fallback() const;
    [[nodiscard]] int kerning(char32_t first, char32_t second) const;
    [[nodiscard]] std::size_t charCount() const { return chars_.size(); }

private:
    std::string face_;
    float size_ = 0;
    float lineHeight_ = 0;
    float baseline_ = 0;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    std::unordered_map<char32_t, BitmapChar> chars_;
    std::unordered_map<std::uint64_t, int> kernings_;
};

} // namespace vesk::engine
