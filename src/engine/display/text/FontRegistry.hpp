#pragma once
// Fonts by name: the scalable faces (the system font "NotoSans" among them), the registered
// bitmap fonts, and the glyph atlas that the faces' glyphs are cached in.

#include "engine/display/text/BitmapFont.hpp"
#include "engine/display/text/FontFace.hpp"
#include "engine/display/text/GlyphAtlas.hpp"

#include <map>
#include <memory>
#include <string>

namespace vesk::engine {

class FontRegistry {
public:
    FontRegistry() = default;
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // The registry that text fields draw with; the system fonts are loaded on first use.
    [[nodiscard]] static FontRegistry& shared();

    // Registers "NotoSans": Noto Sans CJK JP Medium (Regular when Medium is not installed) and
    // Bold. Throws Error when no such font is installed.
    void loadSystemFonts();
    void registerFace(const std::string& name, std::shared_ptr<const FontFace> regular,
                      std::shared_ptr<const FontFace> bold = nullptr);
    void registerBitmapFont(const std::string& name, std::shared_ptr<const BitmapFont> font);
    void unregisterBitmapFont(const std::string& name);

    // The face of a name, else of the default font; null when no face is registered at all.
    [[nodiscard]] const FontFace* face(const std::string& name, bool bold) const;
    [[nodiscard]] std::shared_ptr<const BitmapFont> bitmapFont(const std::string& name) const;

    [[nodiscard]] GlyphAtlas& atlas() { return atlas_; }
    [[nodiscard]] const GlyphAtlas& atlas() const { return atlas_; }

private:
    struct Family {
        std::shared_ptr<const FontFace> regular;
        std::shared_ptr<const FontFace> bold;
    };
    std::map<std::string, Family, std::less<>> faces_;
    std::map<std::string, std::shared_ptr<const BitmapFont>, std::less<>> bitmapFonts_;
    GlyphAtlas atlas_{GlyphAtlas::Options{1024, 8}};
};

} // namespace vesk::engine
