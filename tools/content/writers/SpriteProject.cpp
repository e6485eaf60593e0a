/*
 * Serializes the sprite models to XML text, one public function per kind of document. Each starts
 * its document with root(), adds child elements mostly through text(), and finishes in
 * serialize(). Animation bodies are written by writeAnimeInto() alone, whether they sit inside a
 * pack or in a document of their own, so the two forms cannot drift apart. Fractional values go
 * through number(), directly or by pair(), which keeps their format uniform. Nothing is validated:
 * names, indices and tags are written as the model gives them.
 */
#include "content/writers/SpriteProject.hpp"

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

namespace vesk::content {
namespace {

using pugi::xml_node;

// The element is created even when the value is empty, so readers of the output see a fixed set of
// children.
void text(xml_node parent, const char* name, const std::string& value)
{
    parent.append_child(name).text().set(value.c_str());
}

std::string pair(double a, double b)
{
    return SpriteProjectWriter::number(a) + " " + SpriteProjectWriter::number(b);
}

// Padding to eight digits keeps the leading alpha byte in place: 0x00FF8000 gives "00FF8000", not
// "FF8000".
std::string hex(unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", value);
    return buffer;
}

// Numbers and flags become the text of the value element itself, while the struct kinds add child
// elements to it. std::visit picks the overload by the stored type, not by the attribute's tag, so
// a caller must store true rather than 1 where a bool is meant. A new struct kind in KeyValue
// needs an overload here to compile.
void writeValue(xml_node value, const KeyValue& v)
{
    struct Visitor {
        // The call operators are const, but append_child is not a const member of xml_node, hence
        // mutable.
        mutable xml_node node;
        void operator()(double d) const { node.text().set(SpriteProjectWriter::number(d).c_str()); }
        void operator()(bool b) const { node.text().set(b ? "1" : "0"); }
        void operator()(int i) const { node.text().set(std::to_string(i).c_str()); }
        void operator()(const CellValue& c) const
        {
            text(node, "mapId", std::to_string(c.mapId));
            text(node, "name", c.name);
        }
        void operator()(const ColorBlendValue& c) const
        {
            text(node, "blendType", c.blendType);
            text(node, "target", c.whole ? "whole" : "vertex");
            xml_node colour = node.append_child("color");
            text(colour, "rgba", hex(c.color));
            text(colour, "rate", SpriteProjectWriter::number(c.rate));
        }
        void operator()(const InstanceValue& i) const
        {
            text(node, "loopNum", std::to_string(i.loopNum));
            text(node, "startLabel", i.startLabel);
            text(node, "startOffset", std::to_string(i.startOffset));
            text(node, "endLabel", i.endLabel);
            text(node, "endOffset", std::to_string(i.endOffset));
            text(node, "speed", SpriteProjectWriter::number(i.speed));
            text(node, "infinity", i.infinity ? "1" : "0");
        }
        void operator()(const VertexValue& v) const
        {
            // The names follow the order of VertexValue::corners, so index 2 is LB; reordering
            // either list alone would swap corners.
            const char* names[] = {"LT", "RT", "LB", "RB"};
            for (std::size_t i = 0; i < 4; ++i) {
                text(node, names[i], pair(v.corners[i].first, v.corners[i].second));
            }
        }
    };
    std::visit(Visitor{value}, v);
}

// Fills a node the caller has already created, either an entry of a pack's animeList or the root
// of a separate document. Labels, parts, attributes and keys keep the model's order; keys are not
// sorted by time.
void writeAnimeInto(xml_node anime, const SpriteAnime& a)
{
    text(anime, "name", a.name);
    xml_node settings = anime.append_child("settings");
    text(settings, "fps", std::to_string(a.fps));
    text(settings, "frameCount", std::to_string(a.frameCount));
    text(settings, "sortMode", a.sortMode);
    text(settings, "canvasSize", pair(a.canvasWidth, a.canvasHeight));
    text(settings, "pivot", pair(a.pivotX, a.pivotY));
    xml_node labels = anime.append_child("labels");
    for (const auto& [name, time] : a.labels) {
        xml_node label = labels.append_child("value");
        text(label, "name", name);
        text(label, "time", std::to_string(time));
    }
    xml_node partAnimes = anime.append_child("partAnimes");
    for (const SpritePartAnime& pa : a.partAnimes) {
        xml_node partAnime = partAnimes.append_child("partAnime");
        text(partAnime, "partName", pa.partName);
        xml_node attributes = partAnime.append_child("attributes");
        for (const SpriteAttribute& at : pa.attributes) {
            xml_node attribute = attributes.append_child("attribute");
            attribute.append_attribute("tag").set_value(at.tag.c_str());
            for (const SpriteKey& k : at.keys) {
                xml_node key = attribute.append_child("key");
                key.append_attribute("time").set_value(k.time);
                // The interpolation attribute and the curve are each left out when the key has
                // none, instead of being written empty.
                if (!k.ipType.empty()) {
                    key.append_attribute("ipType").set_value(k.ipType.c_str());
                }
                writeValue(key.append_child("value"), k.value);
                if (k.curve) {
                    const auto& c = *k.curve;
                    // The four handle values share one element, separated by single spaces: {0,
                    // 0.5, 1, 0.25} gives "0 0.5 1 0.25".
                    text(key, "curve", pair(c[0], c[1]) + " " + pair(c[2], c[3]));
                }
            }
        }
    }
}

std::string serialize(const pugi::xml_document& document)
{
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// The declaration has to be appended before the root element to come first in the text. Its
// presence also stops pugixml from adding a default one, and its encoding must agree with the one
// serialize() saves in.
xml_node root(pugi::xml_document& document, const char* name)
{
    xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("utf-8");
    return document.append_child(name);
}

} // namespace

std::string SpriteProjectWriter::number(double value)
{
    // Infinity and NaN have no digits to print, so they are written as zero.
    if (!std::isfinite(value)) {
        return "0";
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    std::string s = buffer;
    // The decimal point stops the stripping, so zeros of the whole part survive: "100.000000"
    // becomes "100." and then "100", while "1.500000" becomes "1.5".
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') {
        s.pop_back();
    }
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and is stripped to "-0"; the sign
    // is dropped here.
    return s == "-0" ? "0" : s;
}

// Cells are recognised by the type of the key's value, whatever the tag says. The set removes
// duplicates and sorts, so keys using maps 3, 1 and 3 give {1, 3}.
std::vector<int> SpriteProjectWriter::cellMapIds(const SpriteAnime& anime)
{
    std::set<int> ids;
    for (const SpritePartAnime& pa : anime.partAnimes) {
        for (const SpriteAttribute& at : pa.attributes) {
            for (const SpriteKey& k : at.keys) {
                if (const auto* cell = std::get_if<CellValue>(&k.value)) {
                    ids.insert(cell->mapId);
                }
            }
        }
    }
    return {ids.begin(), ids.end()};
}

std::string SpriteProjectWriter::writePack(const SpritePack& pack)
{
    pugi::xml_document document;
    xml_node r = root(document, "SpriteAnimePack");
    text(r, "name", pack.name);
    xml_node partList = r.append_child("Model").append_child("partList");
    for (std::size_t i = 0; i < pack.parts.size(); ++i) {
        const SpritePart& p = pack.parts[i];
        xml_node part = partList.append_child("value");
        text(part, "name", p.name);
        // The index is the part's position in the vector, so reordering the parts changes their
        // numbers and any parentIndex based on them must follow.
        text(part, "arrayIndex", std::to_string(i));
        text(part, "parentIndex", std::to_string(p.parentIndex));
        text(part, "type", p.type);
        text(part, "show", p.show ? "1" : "0");
        text(part, "inheritType", p.inheritFromParent ? "parent" : "self");
        xml_node rates = part.append_child("ineheritRates");
        text(rates, "ALPH", p.inheritAlpha ? "1" : "0");
        text(rates, "HIDE", p.inheritHide ? "1" : "0");
        text(part, "alphaBlendType", p.alphaBlendType);
        // The reference to another animation is written only for this exact type text; on other
        // parts refAnimePack and refAnime are ignored.
        if (p.type == "instance") {
            text(part, "refAnimePack", p.refAnimePack);
            text(part, "refAnime", p.refAnime);
        }
    }
    // A split pack keeps animeList empty and records just each animation's name and map ids. The
    // bodies are not in the result, so the caller has to produce them with writeAnime().
    if (pack.split) {
        r.append_child("animeList");
        xml_node list = r.append_child("animeCellmapList");
        for (const SpriteAnime& a : pack.animes) {
            xml_node entry = list.append_child("animeCellmap");
            entry.append_attribute("name").set_value(a.name.c_str());
            std::string ids;
            for (const int id : cellMapIds(a)) {
                // The separator goes before every id but the first, so {1, 3} becomes "1 3"; an
                // animation without cells gets an empty mapId.
                ids += (ids.empty() ? "" : " ") + std::to_string(id);
            }
            entry.append_attribute("mapId").set_value(ids.c_str());
        }
    } else {
        xml_node list = r.append_child("animeList");
        for (const SpriteAnime& a : pack.animes) {
            writeAnimeInto(list.append_child("anime"), a);
        }
    }
    xml_node maps = r.append_child("cellmapNames");
    for (const std::string& name : pack.cellmapNames) {
        text(maps, "value", name);
    }
    return serialize(document);
}

std::string SpriteProjectWriter::writeAnime(const SpriteAnime& anime)
{
    pugi::xml_document document;
    writeAnimeInto(root(document, "anime"), anime);
    return serialize(document);
}

// Positions and sizes are written in the model's own units; no scaling by the image takes place
// here.
std::string SpriteProjectWriter::writeCellMap(const SpriteCellMap& map)
{
    pugi::xml_document document;
    xml_node r = root(document, "SpriteCellMap");
    text(r, "name", map.name);
    text(r, "imagePath", map.imagePath);
    xml_node cells = r.append_child("cells");
    for (const SpriteCell& c : map.cells) {
        xml_node cell = cells.append_child("cell");
        text(cell, "name", c.name);
        text(cell, "pos", pair(c.x, c.y));
        text(cell, "size", pair(c.width, c.height));
        text(cell, "pivot", pair(c.pivotX, c.pivotY));
    }
    return serialize(document);
}

// The pack names are listed in the order given, and the packs themselves are not opened or
// checked.
std::string SpriteProjectWriter::writeProject(const std::string& name,
                                              const std::vector<std::string>& packFiles)
{
    pugi::xml_document document;
    xml_node r = root(document, "SpriteProject");
    text(r, "name", name);
    xml_node packs = r.append_child("animepackNames");
    for (const std::string& file : packFiles) {
        text(packs, "value", file);
    }
    return serialize(document);
}

} // namespace vesk::content
