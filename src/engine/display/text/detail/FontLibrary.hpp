#pragma once
// The FreeType, HarfBuzz and fontconfig functions the text system calls, opened on first use: the
// fonts load on a thread of their own, so the process maps none of the three (nor what they need)
// before it starts.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <memory>
#include <optional>
#include <string>

#define VESK_FREETYPE_FUNCTIONS(X)                                                                           \
    X(FT_Init_FreeType)                                                                                      \
    X(FT_Done_FreeType)                                                                                      \
    X(FT_New_Face)                                                                                           \
    X(FT_Done_Face)                                                                                          \
    X(FT_Get_Char_Index)                                                                                     \
    X(FT_Set_Pixel_Sizes)                                                                                    \
    X(FT_Load_Glyph)                                                                                         \
    X(FT_Render_Glyph)

#define VESK_HARFBUZZ_FUNCTIONS(X)                                                                           \
    X(hb_language_from_string)                                                                               \
    X(hb_blob_create_from_file_or_fail)                                                                      \
    X(hb_blob_destroy)                                                                                       \
    X(hb_face_create)                                                                                        \
    X(hb_face_destroy)                                                                                       \
    X(hb_font_create)                                                                                        \
    X(hb_font_destroy)                                                                                       \
    X(hb_font_set_scale)                                                                                     \
    X(hb_buffer_create)                                                                                      \
    X(hb_buffer_destroy)                                                                                     \
    X(hb_buffer_clear_contents)                                                                              \
    X(hb_buffer_add_utf32)                                                                                   \
    X(hb_buffer_set_direction)                                                                               \
    X(hb_buffer_set_language)                                                                                \
    X(hb_buffer_guess_segment_properties)                                                                    \
    X(hb_shape)                                                                                              \
    X(hb_buffer_get_glyph_infos)                                                                             \
    X(hb_buffer_get_glyph_positions)

#define VESK_FONTCONFIG_FUNCTIONS(X)                                                                         \
    X(FcInitLoadConfigAndFonts)                                                                              \
    X(FcConfigDestroy)                                                                                       \
    X(FcPatternCreate)                                                                                       \
    X(FcPatternDestroy)                                                                                      \
    X(FcPatternAddString)                                                                                    \
    X(FcPatternGetString)                                                                                    \
    X(FcPatternGetInteger)                                                                                   \
    X(FcConfigSubstitute)                                                                                    \
    X(FcDefaultSubstitute)                                                                                   \
    X(FcFontMatch)

namespace vesk::engine::detail {

struct FontLibrary {
    struct Files {
        std::string freetype, harfbuzz, fontconfig;
        // The libraries the text system was built against.
        static Files installed();
    };

    // Opens the files and looks up every function; throws Error naming the file and what is missing.
    explicit FontLibrary(const Files& files);

    // The process's libraries, opened on the first call and kept; throws as the constructor does
    // (and tries again on the next call).
    [[nodiscard]] static std::shared_ptr<const FontLibrary> shared();
    // Makes shared() open `files` from its next call, or the installed ones again with none. For tests.
    static void useFilesForTests(std::optional<Files> files);

#define VESK_FONT_FUNCTION(name) decltype(&::name) name = nullptr;
    VESK_FREETYPE_FUNCTIONS(VESK_FONT_FUNCTION)
    VESK_HARFBUZZ_FUNCTIONS(VESK_FONT_FUNCTION)
    VESK_FONTCONFIG_FUNCTIONS(VESK_FONT_FUNCTION)
#undef VESK_FONT_FUNCTION
};

} // namespace vesk::engine::detail
