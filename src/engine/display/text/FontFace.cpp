/*
 * Opens one font file twice, through FreeType for metrics and pixels and through HarfBuzz for
 * shaping. Shaping yields glyph indices with positions in font units, independent of any pixel
 * size; rasterizing then takes such an index and a pixel size and returns a coverage bitmap. Both
 * are const yet change state held behind the pointer, namely the shaping buffer, the current pixel
 * size and FreeType's glyph slot, so calls on one face must not overlap.
 */
#include "engine/display/text/FontFace.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/text/detail/FontLibrary.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace vesk::engine {

namespace {

// Atomic, so faces created on different threads still get distinct ids.
std::atomic<std::uint32_t> nextFaceId{1};

// A box of the em box's proportions, drawn when a glyph has no pixels of its own.
[[nodiscard]] GlyphBitmap fallbackBox(int pixelSize)
{
    // At 32 pixels the box is 20 x 24 with a stroke of 2, set 2 pixels to the right. The minimums
    // keep it hollow at tiny sizes: at 4 pixels it is 3 x 4 with a stroke of 1. Top equals height,
    // so it stands on the baseline.
    GlyphBitmap box;
    box.width = std::max(3, pixelSize * 5 / 8);
    box.height = std::max(4, pixelSize * 3 / 4);
    box.left = std::max(1, pixelSize / 16);
    box.top = box.height;
    const int stroke = std::max(1, pixelSize / 16);
    box.pixels.assign(static_cast<std::size_t>(box.width * box.height), 0);
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            const bool edge = x < stroke || y < stroke || x >= box.width - stroke || y >= box.height - stroke;
            box.pixels[static_cast<std::size_t>(y * box.width + x)] = edge ? 255 : 0;
        }
    }
    return box;
}

} // namespace

// Owns the library handles. The library pointer is declared first because the language initializer
// already calls through it, and it is released last, after the destructor body has used it.
struct FontFace::Impl {
    // Throws Error when the libraries cannot be opened.
    const std::shared_ptr<const detail::FontLibrary> lib = detail::FontLibrary::shared();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;
    hb_language_t language = lib->hb_language_from_string("ja", -1);
    // The size the FreeType face is set to; 0 before the first glyph.
    int pixelSize = 0;

    // Releases dependents before what they were built on. It also runs when the FontFace
    // constructor throws halfway, so handles may still be null; HarfBuzz's destroy functions
    // accept that, while the FreeType ones are guarded here.
    ~Impl()
    {
        lib->hb_buffer_destroy(buffer);
        lib->hb_font_destroy(font);
        lib->hb_face_destroy(hbFace);
        lib->hb_blob_destroy(blob);
        if (face != nullptr) {
            lib->FT_Done_Face(face);
        }
        if (library != nullptr) {
            lib->FT_Done_FreeType(library);
        }
    }
};

FontFace::FontFace(const FontFileRef& file) : impl_(std::make_unique<Impl>())
{
    const detail::FontLibrary& lib = *impl_->lib;
    const std::string failure = "cannot open font file: " + file.path;
    // Short-circuiting matters: the face is opened only with a working library and inspected only
    // once opened. Fonts with bitmap strikes alone are refused, since sizes are chosen freely
    // later.
    if (lib.FT_Init_FreeType(&impl_->library) != 0 ||
        lib.FT_New_Face(impl_->library, file.path.c_str(), file.faceIndex, &impl_->face) != 0 ||
        !FT_IS_SCALABLE(impl_->face)) {
        throw Error(failure);
    }
    impl_->blob = lib.hb_blob_create_from_file_or_fail(file.path.c_str());
    if (impl_->blob == nullptr) {
        throw Error(failure);
    }
    impl_->hbFace = lib.hb_face_create(impl_->blob, static_cast<unsigned>(file.faceIndex));
    impl_->font = lib.hb_font_create(impl_->hbFace);
    const FT_Face face = impl_->face;
    unitsPerEm_ = static_cast<float>(face->units_per_EM);
    // One em equals units_per_EM, so shaped advances come out in font units: 1024 in a 2048-unit
    // font is half an em.
    lib.hb_font_set_scale(impl_->font, face->units_per_EM, face->units_per_EM);
    impl_->buffer = lib.hb_buffer_create();
    ascender_ = static_cast<float>(face->ascender);
    // FreeType measures upwards, so a descender of -400 is stored as 400 below the baseline; the
    // underline position is flipped likewise.
    descender_ = static_cast<float>(-face->descender);
    underlinePosition_ = static_cast<float>(-face->underline_position);
    underlineThickness_ = std::max(1.0F, static_cast<float>(face->underline_thickness));
    id_ = nextFaceId++;
}

FontFace::~FontFace() = default;

bool FontFace::hasGlyph(char32_t c) const
{
    // Index 0 is the font's missing-glyph entry.
    return impl_->lib->FT_Get_Char_Index(impl_->face, c) != 0;
}

void FontFace::shape(std::u32string_view text, std::size_t start, std::size_t length, bool kerning,
                     std::vector<ShapedGlyph>& out) const
{
    const detail::FontLibrary& lib = *impl_->lib;
    hb_buffer_t* buffer = impl_->buffer;
    // Clearing also resets direction, language and script, so they are set again on each call.
    lib.hb_buffer_clear_contents(buffer);
    // The whole text is passed with the run marked inside it, so shaping can see neighbouring
    // characters. Clusters therefore index the whole text: a run starting at 4 reports 4 for its
    // first character, not 0.
    lib.hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()),
                            static_cast<int>(text.size()), static_cast<unsigned>(start),
                            static_cast<int>(length));
    lib.hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    lib.hb_buffer_set_language(buffer, impl_->language);
    // Fills in only what is still unset, here the script, which it takes from the text; the text
    // must already be in the buffer.
    lib.hb_buffer_guess_segment_properties(buffer);
    const hb_feature_t noKerning{HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START,
                                 HB_FEATURE_GLOBAL_END};
    lib.hb_shape(impl_->font, buffer, kerning ? nullptr : &noKerning, kerning ? 0 : 1);
    unsigned count = 0;
    const hb_glyph_info_t* infos = lib.hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = lib.hb_buffer_get_glyph_positions(buffer, &count);
    // Output is appended, so capacity at least doubles to keep many short runs from reallocating
    // each time: size 90, capacity 100 and 20 new glyphs reserve 200, not 110.
    if (out.capacity() < out.size() + count) {
        out.reserve(std::max<std::size_t>(out.size() + count, out.capacity() * 2));
    }
    for (unsigned i = 0; i < count; ++i) {
        out.push_back({infos[i].codepoint, infos[i].cluster, static_cast<float>(positions[i].x_advance),
                       static_cast<float>(positions[i].x_offset), static_cast<float>(positions[i].y_offset)});
    }
}

GlyphBitmap FontFace::rasterize(std::uint32_t glyph, int pixelSize) const
{
    const detail::FontLibrary& lib = *impl_->lib;
    const FT_Face face = impl_->face;
    pixelSize = std::clamp(pixelSize, 1, 1024);
    if (pixelSize != impl_->pixelSize) {
        if (lib.FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
            // Zero never matches a clamped size, so the next call sets the size afresh.
            impl_->pixelSize = 0;
            return fallbackBox(pixelSize);
        }
        impl_->pixelSize = pixelSize;
    }
    if (lib.FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 ||
        lib.FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return fallbackBox(pixelSize);
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    GlyphBitmap out;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    // Only the missing glyph gets a box when empty; a space legitimately returns a bitmap without
    // pixels.
    if (glyph == 0 && (out.width == 0 || out.height == 0)) {
        return fallbackBox(pixelSize);
    }
    out.pixels.resize(static_cast<std::size_t>(out.width * out.height));
    for (int y = 0; y < out.height; ++y) {
        // Source rows lie pitch bytes apart, which can exceed the width, while the result is
        // packed tightly. The copy is needed because the next glyph load overwrites the slot.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
    return out;
}

} // namespace vesk::engine
