/*
 * Turns the XML description of a bitmap font into lookup tables for glyphs and kerning pairs.
 * Parsing loads the XML and hands the document to the reader, which fills a font field by field
 * and throws on the first bad value, so a caller gets either a complete font or an error. Numbers
 * go through one checked conversion, and glyph rectangles are tested against the page size the
 * caller supplies. The lookups afterwards only read the finished tables.
 */
#include "engine/display/text/BitmapFont.hpp"

#include "engine/app/Error.hpp"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>

namespace vesk::engine {

namespace {

// Scaled by 32 where it is used, so numbers up to 2,097,152 pass. That leaves room for the highest
// code point, 1,114,111, and keeps sums such as x + width far from int overflow.
constexpr long kMaxCoordinate = 1 << 16;

// The first character fills the upper 32 bits and the second the lower, so order matters: A (0x41)
// then V (0x56) gives 0x4100000056, while V then A is a different key.
[[nodiscard]] std::uint64_t pairKey(char32_t first, char32_t second)
{
    return (static_cast<std::uint64_t>(first) << 32) | second;
}

// Reads a whole number attribute; anything else (missing, not a number, absurd) is an error.
[[nodiscard]] int number(const pugi::xml_node& node, const char* name, const std::string& where,
                         bool required = true)
{
    // An attribute looked up on an absent node is also empty, so optional values of a missing
    // element come back as 0 instead of failing.
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        if (required) {
            throw Error("bitmap font: " + where + " has no \"" + name + "\"");
        }
        return 0;
    }
    const char* text = attribute.value();
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Rejects text without digits and text with anything after the number, so "12px" fails
    // although strtol would read 12.
    if (end == text || *end != '\0' || std::labs(value) > kMaxCoordinate * 32) {
        throw Error("bitmap font: " + where + " has a bad \"" + name + "\": " + text);
    }
    return static_cast<int>(value);
}

[[nodiscard]] BitmapChar readChar(const pugi::xml_node& node, int pageWidth, int pageHeight)
{
    const int id = number(node, "id", "a char");
    const std::string where = "glyph " + std::to_string(id);
    if (id < 0 || id > 0x10FFFF) {
        throw Error("bitmap font: bad glyph id " + std::to_string(id));
    }
    BitmapChar c;
    c.id = static_cast<char32_t>(id);
    c.x = number(node, "x", where);
    c.y = number(node, "y", where);
    c.width = number(node, "width", where);
    c.height = number(node, "height", where);
    c.xOffset = number(node, "xoffset", where, false);
    c.yOffset = number(node, "yoffset", where, false);
    c.xAdvance = number(node, "xadvance", where, false);
    const int page = number(node, "page", where, false);
    // Edges may touch the page border: on a page 256 wide, x 250 with width 6 fits and width 7
    // does not. Zero width or height is accepted, which lets a space carry only an advance. One
    // page is supported, so its index must be 0.
    const bool inside = page == 0 && c.x >= 0 && c.y >= 0 && c.width >= 0 && c.height >= 0 &&
                        c.x + c.width <= pageWidth && c.y + c.height <= pageHeight;
    if (!inside) {
        throw Error("bitmap font: glyph " + std::to_string(id) + " lies outside its page (page " +
                    std::to_string(page) + ", " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                    " at " + std::to_string(c.x) + ", " + std::to_string(c.y) + " on a " +
                    std::to_string(pageWidth) + " x " + std::to_string(pageHeight) + " page)");
    }
    return c;
}

} // namespace

BitmapFont BitmapFont::parse(std::string_view xml, int pageWidth, int pageHeight)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        throw Error(std::string("bitmap font: malformed XML: ") + parsed.description());
    }
    return read(document, pageWidth, pageHeight);
}

BitmapFont BitmapFont::read(const pugi::xml_document& xml, int pageWidth, int pageHeight)
{
    const pugi::xml_node root = xml.child("font");
    if (!root) {
        throw Error("bitmap font: the description has no \"font\" root");
    }
    if (pageWidth <= 0 || pageHeight <= 0) {
        throw Error("bitmap font: the page picture is empty");
    }
    BitmapFont font;
    font.pageWidth_ = pageWidth;
    font.pageHeight_ = pageHeight;
    const pugi::xml_node info = root.child("info");
    font.face_ = info.attribute("face").as_string();
    // A negative size counts by its magnitude: -32 gives 32.
    font.size_ = static_cast<float>(std::abs(number(info, "size", "info", false)));
    const pugi::xml_node common = root.child("common");
    font.lineHeight_ = static_cast<float>(number(common, "lineHeight", "common", false));
    font.baseline_ = static_cast<float>(number(common, "base", "common", false));
    for (const pugi::xml_node node : root.child("chars").children("char")) {
        const BitmapChar c = readChar(node, pageWidth, pageHeight);
        // A repeated id replaces the earlier glyph.
        font.chars_[c.id] = c;
    }
    for (const pugi::xml_node node : root.child("kernings").children("kerning")) {
        const int first = number(node, "first", "a kerning");
        const int second = number(node, "second", "a kerning");
        font.kernings_[pairKey(static_cast<char32_t>(first), static_cast<char32_t>(second))] =
            number(node, "amount", "a kerning");
    }
    // Size is settled before line height because each falls back on the other. With no size and a
    // line height of 40, size becomes 40; with neither, both end up 1, so neither stays zero.
    if (font.size_ <= 0) {
        font.size_ = font.lineHeight_ > 0 ? font.lineHeight_ : 1;
    }
    if (font.lineHeight_ <= 0) {
        font.lineHeight_ = font.size_;
    }
    return font;
}

const BitmapChar* BitmapFont::find(char32_t c) const
{
    const auto found = chars_.find(c);
    // Points into the font's own table, so it must not be used after the font is gone.
    return found == chars_.end() ? nullptr : &found->second;
}

const BitmapChar* BitmapFont::fallback() const
{
    const BitmapChar* c = find(U'?');
    return c != nullptr ? c : find(U' ');
}

int BitmapFont::kerning(char32_t first, char32_t second) const
{
    if (kernings_.empty()) {
        return 0;
    }
    const auto found = kernings_.find(pairKey(first, second));
    return found == kernings_.end() ? 0 : found->second;
}

} // namespace vesk::engine
