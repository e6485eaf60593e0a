// Bitmap fonts drawn from NotoSans and texture atlases of drawn regions (docs/formats.md).

#include "content/art/PictureSheet.hpp"
#include "content/build/Source.hpp"
#include "content/writers/BitmapFontWriter.hpp"
#include "content/writers/ImageFiles.hpp"
#include "engine/display/text/Utf8.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::content {
namespace {

// The mask grown by `radius` pixels (a round brush), for outlines.
std::vector<std::uint8_t> dilate(const TextMask& mask, int radius, int& width, int& height)
{
    // The brush reaches radius pixels past each edge of the mask, so the result gets that margin
    // on all four sides: a 10x12 mask at radius 2 becomes 14x16. Both sizes are outputs; what the
    // caller had in them is not read.
    width = mask.width + 2 * radius;
    height = mask.height + 2 * radius;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const std::uint8_t m = mask.pixels[static_cast<std::size_t>(y) * mask.width + x];
            if (m == 0) {
                continue;
            }
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    // Cuts the square of offsets down to a disc. At radius 2, offset (1, 1) gives
                    // 2, which is within 4 and paints; (2, 1) gives 5 and is skipped.
                    if (dx * dx + dy * dy > radius * radius) {
                        continue;
                    }
                    auto& to = out[static_cast<std::size_t>(y + radius + dy) * width + x + radius + dx];
                    // Overlapping brushes keep the strongest coverage instead of adding up, so the
                    // 8-bit value can't wrap and soft glyph edges stay soft in the outline.
                    to = std::max(to, m);
                }
            }
        }
    }
    return out;
}

} // namespace

void buildFont(const Source& source, FileTree& tree)
{
    const Json& d = source.description;
    const int size = member(d, "size", 32);
    if (size < 4 || size > 256) {
        failDescription("font size " + std::to_string(size) + " is not in 4..256");
    }
    const std::u32string chars = engine::decodeUtf8(required<std::string>(d, "chars"));
    const Rgba colour = parseColour(member<std::string>(d, "color", "#FFFFFF"));
    const bool bold = member(d, "bold", false);
    // A given width below 1 is raised to 1, so 0 here means just one thing: no outline was asked
    // for. The tests below rely on that.
    const int outline = d.contains("outline") ? std::max(1, member(d, "outlineWidth", 2)) : 0;
    const Rgba outlineColour = outline > 0 ? parseColour(required<std::string>(d, "outline")) : colour;

    std::map<std::string, std::pair<int, int>> sizes;
    std::map<std::string, TextMask> masks;
    std::map<std::string, char32_t> ids;
    for (const char32_t c : chars) {
        std::string utf8;
        engine::appendUtf8(utf8, c);
        char key[16];
        // Zero-padded hex makes the string order of the keys the code point order ("A" is
        // 00000041). The three maps share this key, and a character listed twice ends up as one
        // glyph.
        std::snprintf(key, sizeof key, "%08X", static_cast<unsigned>(c));
        TextMask mask = source.painter->text().line(utf8, size, bold);
        // Reserves room for the outline on both sides, matching the size that dilate returns for
        // the same mask.
        sizes[key] = {mask.width + 2 * outline, mask.height + 2 * outline};
        masks.emplace(key, std::move(mask));
        ids[key] = c;
    }
    if (masks.empty()) {
        failDescription("a font needs chars");
    }
    int width = 0, height = 0;
    const auto entries = packShelves(sizes, 512, 2, width, height);
    Canvas page(width, height);
    BitmapFontModel font;
    font.face = source.stem;
    font.size = size;
    font.pageWidth = width;
    font.pageHeight = height;
    font.pageFile = source.stem + ".png";
    for (const auto& [key, e] : entries) {
        const TextMask& mask = masks.at(key);
        if (outline > 0) {
            int w = 0, h = 0;
            const auto grown = dilate(mask, outline, w, h);
            // The outline goes down first; the glyph is then drawn over it, moved in by the margin
            // that dilate added.
            page.blendMask(e.x, e.y, w, h, grown, outlineColour);
        }
        page.blendMask(e.x + outline, e.y + outline, mask.width, mask.height, mask.pixels, colour);
        // The box includes the outline, so the negative offsets put the glyph itself back where it
        // would be without one. Advance, line height and base come from the bare mask, so an
        // outline doesn't change the spacing.
        font.glyphs.push_back({ids.at(key), e.x, e.y, e.width, e.height, -outline, -outline, mask.advance});
        font.lineHeight = std::max(font.lineHeight, mask.height);
        font.base = std::max(font.base, mask.baseline);
    }
    addOutput(tree, source.output(".fntz"), zOf(writeBitmapFont(font)));
    addOutput(tree, source.output(".rqz"), encodeRqz(page, 1));
}

void buildAtlas(const Source& source, FileTree& tree)
{
    const Json& d = source.description;
    const double scale = member(d, "scale", 1.0);
    if (!(scale > 0 && scale <= 16)) {
        failDescription("atlas scale is not in 0..16");
    }
    const PictureSheet sheet = paintSheet(*source.painter, member(d, "regions", Json::object()), scale);
    std::vector<AtlasRegion> regions;
    for (const auto& [name, e] : sheet.entries) {
        // Positions and sizes are passed on as the sheet has them, whereas cellMapOf divides them
        // by the scale.
        regions.push_back({name, e.x, e.y, e.width, e.height});
    }
    addOutput(tree, source.output(".xmlz"), zOf(writeTextureAtlas(source.stem + ".png", regions)));
    addOutput(tree, source.output(".rqz"), encodeRqz(sheet.canvas, scale));
}

} // namespace vesk::content
