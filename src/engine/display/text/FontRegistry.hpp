#pragma once
// Fonts by name: the scalable faces (the system font "NotoSans" among them), the registered
// bitmap fonts, and the glyph atlas that the faces' glyphs are cached in.

#include "engine/display/text/BitmapFont.hpp"
#include "engine/display/text/FontFace.hpp"
#include "engine/display/text/GlyphAtlas.hpp"
#include "engine/display/text/GlyphAtlasTextures.hpp"

#include <map>
#include <memory>
#include <string>

namespace vesk::engine {

class Texture;

class FontRegistry {
public:
    FontRegistry() = default;
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // The registry that text fields draw with; the system fonts are loaded on first use.
    [[nodiscard]] static FontRegistry& shared();
    // Starts loading the shared registry's system fonts on another thread, so that the first text
    // finds them ready (shared() waits for them). Errors come from shared() where it is used.
    static void prepareShared();

    // Registers "NotoSans": Noto Sans CJK JP Medium (Regular when Medium is not installed) and
    // Bold. Throws Error when no such font is installed.
    void loadSystemFonts();
    void registerFace(const std::string& name, std::shared_ptr<const FontFace> regular,
                      std::shared_ptr<const FontFace> bold = nullptr);
    // A bitmap font with the texture of its page (none: laid out but not drawn, for tests).
    void registerBitmapFont(const std::string& name, std::shared_ptr<const BitmapFont> font,
                            std::shared_ptr<Texture> page = nullptr);
    void unregisterBitmapFont(const std::string& name);

    // The face of a name, else of the default font; null when no face is registered at all.
    [[nodiscard]] std::shared_ptr<const FontFace> face(const std::string& name, bool bold) const;
    [[nodiscard]] std::shared_ptr<const BitmapFont> bitmapFont(const std::string& name) const;
    [[nodiscard]] std::shared_ptr<Texture> bitmapFontPage(const std::string& name) const;

    [[nodiscard]] GlyphAtlas& atlas() { return atlas_; }
    [[nodiscard]] const GlyphAtlas& atlas() const { return atlas_; }
    [[nodiscard]] GlyphAtlasTextures& atlasTextures() { return atlasTextures_; }

private:
    struct Family {
        std::shared_ptr<const FontFace> regular;
        std::shared_ptr<const FontFace> bold;
    };
    std::map<std::string, Family, std::less<>> faces_;
    struct RegisteredBitmapFont {
        std::shared_ptr<const BitmapFont> font;
        std::shared_ptr<Texture> page;
    };
    std::map<std::string, RegisteredBitmapFont, std::less<>> bitmapFonts_;
    GlyphAtlas atlas_{GlyphAtlas::Options{512, 16}};
    GlyphAtlasTextures atlasTextures_{atlas_};
};

} // namespace vesk::engine
