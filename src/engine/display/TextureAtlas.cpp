/*
 * Reads the regions of an atlas from XML once, at construction, and cuts texture views from them
 * on request. Both constructors end in read(), which checks each element and stores its rectangles
 * in points under its name. Lookups then work on that sorted map alone, so the XML is not needed
 * afterwards. An error during reading throws out of the constructor, so no half-read atlas exists.
 */
#include "engine/display/TextureAtlas.hpp"

#include "engine/display/Texture.hpp"
#include "engine/display/TextureError.hpp"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>

namespace vesk::engine {

namespace {

// A missing attribute counts as 0, but one that is present must be a finite number in full: an
// empty value, "12px" and "nan" all throw. The region name serves only the message.
float number(const pugi::xml_node& node, const char* name, const std::string& region)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        return 0;
    }
    const char* text = attribute.value();
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value)) {
        throw TextureError("TextureAtlas: bad " + std::string(name) + " of SubTexture \"" + region + "\"");
    }
    return value;
}

} // namespace

TextureAtlas::TextureAtlas(std::shared_ptr<Texture> texture, std::string_view xml)
    : texture_(std::move(texture))
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        throw TextureError(std::string("TextureAtlas: XML does not parse: ") + parsed.description());
    }
    read(doc);
}

TextureAtlas::TextureAtlas(std::shared_ptr<Texture> texture, const pugi::xml_document& xml)
    : texture_(std::move(texture))
{
    read(xml);
}

void TextureAtlas::read(const pugi::xml_document& xml)
{
    // Checked before anything else because the scale and the bounds below come from the texture.
    if (!texture_) {
        throw TextureError("TextureAtlas: texture is null");
    }
    const pugi::xml_node root = xml.document_element();
    if (std::string_view(root.name()) != "TextureAtlas") {
        throw TextureError("TextureAtlas: root element is \"" + std::string(root.name()) + "\"");
    }
    const float scale = texture_->scale();
    for (const pugi::xml_node sub : root.children("SubTexture")) {
        const std::string name = sub.attribute("name").as_string();
        const Rectangle region{number(sub, "x", name) / scale, number(sub, "y", name) / scale,
                               number(sub, "width", name) / scale, number(sub, "height", name) / scale};
        // The small tolerance absorbs rounding from the division by scale. On a texture 100 points
        // wide, a right edge of 100.005 passes and one of 100.02 throws. The left and top edges
        // get no tolerance.
        if (region.x < 0 || region.y < 0 || region.width < 0 || region.height < 0 ||
            region.right() > texture_->width() + 0.01f || region.bottom() > texture_->height() + 0.01f) {
            throw TextureError("TextureAtlas: SubTexture \"" + name + "\" lies outside the texture");
        }
        // Nothing here could turn a region back upright, so such an atlas is refused instead of
        // showing sideways images.
        if (sub.attribute("rotated").as_bool()) {
            throw TextureError("TextureAtlas: rotated SubTexture \"" + name + "\" is not supported");
        }
        Entry entry{region, std::nullopt};
        // A frame counts only when both of its sizes are given; frameX or frameY alone is ignored.
        // It is not checked against the texture, since a frame may be larger than its region.
        if (sub.attribute("frameWidth") && sub.attribute("frameHeight")) {
            entry.frame =
                Rectangle{number(sub, "frameX", name) / scale, number(sub, "frameY", name) / scale,
                          number(sub, "frameWidth", name) / scale, number(sub, "frameHeight", name) / scale};
        }
        // When a name occurs twice, the later element replaces the earlier one.
        entries_[name] = entry;
    }
}

std::shared_ptr<Texture> TextureAtlas::texture(const std::string& name) const
{
    const auto it = entries_.find(name);
    if (it == entries_.end()) {
        return nullptr;
    }
    // Each call makes a new view, so two lookups of one name return different pointers onto the
    // same root.
    return Texture::fromTexture(texture_, it->second.region, it->second.frame);
}

std::vector<std::shared_ptr<Texture>> TextureAtlas::textures(const std::string& prefix) const
{
    std::vector<std::shared_ptr<Texture>> out;
    for (const auto& name : names(prefix)) {
        out.push_back(texture(name));
    }
    return out;
}

// The order is the map's, which compares characters and not numbers: "walk_10" comes before
// "walk_2". Numbered animation frames therefore need leading zeros to play in order. An empty
// prefix matches every name.
std::vector<std::string> TextureAtlas::names(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const auto& [name, entry] : entries_) {
        if (name.starts_with(prefix)) {
            out.push_back(name);
        }
    }
    return out;
}

} // namespace vesk::engine
