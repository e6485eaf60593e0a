/*
 * Builds an XML tree in memory with pugixml and returns it as text; neither public function
 * touches a file. Both fill a local document from the model, use attributes() for whole-number
 * attributes, set strings directly, and end in serialize(). Values are copied as given, without
 * range or consistency checks, so the caller must supply coordinates that fit the picture.
 */
#include "content/writers/BitmapFontWriter.hpp"

#include <pugixml.hpp>

#include <sstream>

namespace vesk::content {
namespace {

// No declaration node is added to these documents, so pugixml puts its default XML declaration in
// front while saving.
std::string serialize(const pugi::xml_document& document)
{
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// The node is a handle passed by value, so the attributes still land in the caller's document.
// They appear in list order, and long long lets one helper serve both the int fields and the wider
// counts.
void attributes(pugi::xml_node node, std::initializer_list<std::pair<const char*, long long>> values)
{
    for (const auto& [name, value] : values) {
        node.append_attribute(name).set_value(value);
    }
}

} // namespace

std::string writeBitmapFont(const BitmapFontModel& font)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("font");
    pugi::xml_node info = root.append_child("info");
    info.append_attribute("face").set_value(font.face.c_str());
    attributes(info, {{"size", font.size}});
    // The single page is fixed in three places that must change together: "pages" is 1, the page's
    // "id" is 0, and each char's "page" is 0.
    attributes(root.append_child("common"), {{"lineHeight", font.lineHeight},
                                             {"base", font.base},
                                             {"scaleW", font.pageWidth},
                                             {"scaleH", font.pageHeight},
                                             {"pages", 1}});
    pugi::xml_node page = root.append_child("pages").append_child("page");
    attributes(page, {{"id", 0}});
    page.append_attribute("file").set_value(font.pageFile.c_str());
    pugi::xml_node chars = root.append_child("chars");
    // The cast is needed because braces refuse a narrowing conversion from size_t.
    attributes(chars, {{"count", static_cast<long long>(font.glyphs.size())}});
    for (const FontGlyph& g : font.glyphs) {
        attributes(chars.append_child("char"), {{"id", static_cast<long long>(g.id)},
                                                {"x", g.x},
                                                {"y", g.y},
                                                {"width", g.width},
                                                {"height", g.height},
                                                {"xoffset", g.xOffset},
                                                {"yoffset", g.yOffset},
                                                {"xadvance", g.xAdvance},
                                                {"page", 0},
                                                {"chnl", 15}});
    }
    return serialize(document);
}

std::string writeTextureAtlas(const std::string& imagePath, const std::vector<AtlasRegion>& regions)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("TextureAtlas");
    root.append_attribute("imagePath").set_value(imagePath.c_str());
    for (const AtlasRegion& r : regions) {
        pugi::xml_node sub = root.append_child("SubTexture");
        sub.append_attribute("name").set_value(r.name.c_str());
        attributes(sub, {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
    }
    return serialize(document);
}

} // namespace vesk::content
