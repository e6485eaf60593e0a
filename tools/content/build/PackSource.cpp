// Sprite-animation packs and lone cell maps from their descriptions (docs/formats.md).

#include "content/art/PictureSheet.hpp"
#include "content/build/Source.hpp"
#include "content/writers/ImageFiles.hpp"
#include "content/writers/SpriteProject.hpp"

#include <algorithm>
#include <map>

namespace vesk::content {
namespace {

// Keeps the map together with the picture it describes and the scale the picture was painted at,
// because addCellMap needs all three. The 1x1 canvas only holds the place until cellMapOf moves
// the sheet's canvas in.
struct BuiltCellMap {
    SpriteCellMap map;
    Canvas image{1, 1};
    double scale = 1;
};

BuiltCellMap cellMapOf(const PicturePainter& painter, const Json& d, const std::string& name)
{
    BuiltCellMap built;
    built.scale = member(d, "scale", 1.0);
    // Written as a negated range so that NaN, which fails every comparison, is refused as well. It
    // must come before the divisions by the scale below.
    if (!(built.scale > 0 && built.scale <= 16)) {
        failDescription("scale of cell map " + name + " is not in 0..16");
    }
    const Json cells = member(d, "cells", Json::object());
    PictureSheet sheet = paintSheet(painter, cells, built.scale);
    built.map.name = name;
    built.map.imagePath = name + ".png";
    for (const auto& [cellName, cell] : cells.items()) {
        // Relies on paintSheet having made an entry under each key of cells; a missing one would
        // throw from at().
        const SheetEntry& e = sheet.entries.at(cellName);
        const auto pivot = member(cell, "pivot", std::vector<double>{0, 0});
        if (pivot.size() != 2) {
            failDescription("pivot of cell " + cellName + " is not [x, y]");
        }
        // The sheet is laid out in painted pixels, while the map holds unscaled units: at scale 2,
        // a cell at x 100 that is 60 wide is recorded as x 50, width 30. The pivot is copied as
        // given, without dividing.
        built.map.cells.push_back({cellName, e.x / built.scale, e.y / built.scale, e.width / built.scale,
                                   e.height / built.scale, pivot[0], pivot[1]});
    }
    built.image = std::move(sheet.canvas);
    return built;
}

void addCellMap(const Source& source, const BuiltCellMap& built, FileTree& tree)
{
    addOutput(tree, source.folder + built.map.name + ".sscez",
              zOf(SpriteProjectWriter::writeCellMap(built.map)));
    addOutput(tree, source.folder + built.map.name + ".rqz", encodeRqz(built.image, built.scale));
}

// Cell name ("cell" or "map/cell") to its map id and name.
using CellIndex = std::map<std::string, CellValue>;

// A map's id is its position in the list. buildPack fills cellmapNames from the same list in the
// same order, and the ids stored in CELL keys hold only as long as both orders agree.
CellIndex indexCells(const std::vector<BuiltCellMap>& maps)
{
    CellIndex index;
    for (std::size_t id = 0; id < maps.size(); ++id) {
        for (const SpriteCell& cell : maps[id].map.cells) {
            const CellValue value{static_cast<int>(id), cell.name};
            index.emplace(cell.name, value); // the first map that has the name
            // The qualified name reaches a cell that the short name hides. If maps "a" and "b"
            // both have "hero", then "hero" is the one in "a" and "b/hero" the one in "b".
            index[maps[id].map.name + "/" + cell.name] = value;
        }
    }
    return index;
}

// Turns one JSON value into the kind of value its tag needs. The tags tested here have their own
// forms; any other tag falls through to the end and must be a plain number, so a new structured
// tag needs a branch before that.
KeyValue valueOf(const std::string& tag, const Json& v, const CellIndex& cells)
{
    if (tag == "CELL") {
        const auto found = cells.find(v.is_string() ? v.get<std::string>() : "");
        if (found == cells.end()) {
            failDescription("no cell " + v.dump());
        }
        return found->second;
    }
    if (tag == "HIDE") {
        // True or a non-zero number hides. A value of another type, such as a string, counts as
        // false and is not refused.
        return v.is_boolean() ? v.get<bool>() : v.is_number() && v.get<double>() != 0;
    }
    if (tag == "PRIO") {
        // The bare value is wrapped in a one-field object so that it can be read through member
        // like a named field. The default 0 makes the result an int, not the double that the
        // fallthrough gives.
        return member(Json{{"v", v}}, "v", 0);
    }
    if (tag == "VCOL") {
        ColorBlendValue c;
        c.blendType = member<std::string>(v, "blend", "mix");
        c.whole = true;
        const Rgba rgba = parseColour(member<std::string>(v, "color", "#FFFFFF"));
        // Packs alpha, red, green and blue from the top byte down, so opaque red becomes
        // 0xFFFF0000. The casts come before the shifts because a byte of 128 or more shifted by 24
        // would not fit a signed int.
        c.color = static_cast<unsigned>(rgba[3]) << 24 | static_cast<unsigned>(rgba[0]) << 16 |
                  static_cast<unsigned>(rgba[1]) << 8 | rgba[2];
        c.rate = member(v, "rate", 1.0);
        return c;
    }
    if (tag == "IPRM") {
        InstanceValue i;
        i.loopNum = member(v, "loopNum", 1);
        i.startLabel = member<std::string>(v, "startLabel", "_start");
        i.startOffset = member(v, "startOffset", 0);
        i.endLabel = member<std::string>(v, "endLabel", "_end");
        i.endOffset = member(v, "endOffset", 0);
        i.speed = member(v, "speed", 1.0);
        i.infinity = member(v, "infinity", false);
        return i;
    }
    if (tag == "VERT") {
        const auto corners = member(Json{{"v", v}}, "v", std::vector<std::vector<double>>{});
        VertexValue vertex;
        // The number of corners is settled before the loop, which indexes four of them; each
        // corner's length is checked in turn before its two numbers are read.
        if (corners.size() != 4) {
            failDescription("VERT takes four [x, y] corners");
        }
        for (std::size_t i = 0; i < 4; ++i) {
            if (corners[i].size() != 2) {
                failDescription("VERT takes four [x, y] corners");
            }
            vertex.corners[i] = {corners[i][0], corners[i][1]};
        }
        return vertex;
    }
    if (!v.is_number()) {
        failDescription(tag + " takes a number, not " + v.dump());
    }
    return v.get<double>();
}

// Plain fields that set a constant value for the whole anime: partAnimeOf turns each into a single
// key at frame 0 of the tag beside it.
constexpr std::pair<const char*, const char*> kShorthands[] = {
    {"x", "POSX"},      {"y", "POSY"},      {"rotation", "ROTZ"}, {"scaleX", "SCLX"},
    {"scaleY", "SCLY"}, {"alpha", "ALPH"},  {"hide", "HIDE"},     {"prio", "PRIO"},
    {"pivotX", "PVTX"}, {"pivotY", "PVTY"}, {"cell", "CELL"},
};

// Gathers a part's tracks from the loosest form to the most exact. "at" replaces x and y, "scale"
// replaces scaleX and scaleY, and a tag under "keys" replaces the shorthand for that tag. The
// anime's canvas, pivot and frame count must already be set, since they are used here.
SpritePartAnime partAnimeOf(const std::string& partName, const Json& d, const SpriteAnime& anime,
                            const CellIndex& cells)
{
    std::map<std::string, std::vector<SpriteKey>> tracks;
    Json shorthand = d;
    if (const auto at = d.find("at"); at != d.end()) {
        const auto point = member(Json{{"at", *at}}, "at", std::vector<double>{});
        if (point.size() != 2) {
            failDescription("\"at\" of part " + partName + " is not [x, y]");
        }
        // Canvas coordinates from the top-left, y down, to the origin's frame, y up.
        shorthand["x"] = point[0] - anime.canvasWidth * (0.5 + anime.pivotX);
        shorthand["y"] = anime.canvasHeight * (0.5 + anime.pivotY) - point[1];
    }
    if (const auto scale = d.find("scale"); scale != d.end()) {
        shorthand["scaleX"] = *scale;
        shorthand["scaleY"] = *scale;
    }
    for (const auto& [key, tag] : kShorthands) {
        if (const auto it = shorthand.find(key); it != shorthand.end()) {
            tracks[tag].push_back({0, valueOf(tag, *it, cells), "", std::nullopt});
        }
    }
    const Json keyed = member(d, "keys", Json::object());
    for (const auto& [tag, keys] : keyed.items()) {
        std::vector<SpriteKey>& track = tracks[tag];
        // Drops the key that a shorthand may have left, so the two forms never mix in one track.
        // It also leaves the track empty for the order check on the first key.
        track.clear();
        for (const Json& k : keys) {
            if (!k.is_array() || k.size() < 2 || k.size() > 3 || !k[0].is_number_integer()) {
                failDescription("a key of " + partName + "." + tag + " is not [frame, value, ipType]");
            }
            const int time = k[0].get<int>();
            // Frames run from 0 to frameCount - 1. Two keys on the same frame are accepted; only a
            // step back in time is refused.
            if (time < 0 || time >= anime.frameCount || (!track.empty() && time < track.back().time)) {
                failDescription("keys of " + partName + "." + tag + " are out of order or range");
            }
            track.push_back({time, valueOf(tag, k[1], cells), k.size() == 3 ? k[2].get<std::string>() : "",
                             std::nullopt});
        }
    }
    // Gives each part anime a HIDE track, shown from frame 0, unless the description set one
    // through "hide" or "keys".
    if (!tracks.contains("HIDE")) {
        tracks["HIDE"].push_back({0, false, "", std::nullopt});
    }
    SpritePartAnime out{partName, {}};
    // The map yields its tags in sorted order, so the output doesn't depend on the order in which
    // the description lists them.
    for (auto& [tag, keys] : tracks) {
        out.attributes.push_back({tag, std::move(keys)});
    }
    return out;
}

// Needs the pack's parts to be filled in already, because part animes are checked against them and
// ordered by them.
SpriteAnime animeOf(const Json& d, const SpritePack& pack, const CellIndex& cells)
{
    SpriteAnime a;
    a.name = required<std::string>(d, "name");
    a.fps = member(d, "fps", 30);
    a.frameCount = member(d, "frames", 1);
    if (a.frameCount < 1 || a.fps < 1) {
        failDescription("anime " + a.name + " needs frames and fps of 1 or more");
    }
    a.sortMode = member<std::string>(d, "sortMode", "prio");
    const auto canvas = member(d, "canvas", std::vector<double>{640, 1136});
    const auto pivot = member(d, "pivot", std::vector<double>{0, 0});
    if (canvas.size() != 2 || pivot.size() != 2) {
        failDescription("canvas and pivot of anime " + a.name + " are [x, y]");
    }
    a.canvasWidth = canvas[0];
    a.canvasHeight = canvas[1];
    a.pivotX = pivot[0];
    a.pivotY = pivot[1];
    for (const auto& [label, frame] : member(d, "labels", std::map<std::string, int>{})) {
        a.labels.emplace_back(label, frame);
    }
    // Part animes in the pack's part order.
    const Json parts = member(d, "parts", Json::object());
    // This pass only refuses unknown names. The loop after it walks the pack's parts and would
    // pass over a misspelt name without a word.
    for (const auto& item : parts.items()) {
        const std::string& name = item.key();
        const bool known = std::any_of(pack.parts.begin(), pack.parts.end(),
                                       [&](const SpritePart& p) { return p.name == name; });
        if (!known) {
            failDescription("anime " + a.name + " animates " + name + ", which is no part of the pack");
        }
    }
    for (const SpritePart& p : pack.parts) {
        if (const auto it = parts.find(p.name); it != parts.end()) {
            a.partAnimes.push_back(partAnimeOf(p.name, *it, a, cells));
        }
    }
    return a;
}

// Reads the parts in list order, which becomes their index. A parent is looked up among the parts
// already read, so its index is always lower than the child's, and neither a cycle nor a part that
// is its own parent can get through.
std::vector<SpritePart> partsOf(const Json& list)
{
    std::vector<SpritePart> parts;
    std::map<std::string, int> indices;
    for (const Json& d : list) {
        SpritePart p;
        p.name = required<std::string>(d, "name");
        const std::string parent = member<std::string>(d, "parent", "");
        if (!parent.empty()) {
            const auto found = indices.find(parent);
            if (found == indices.end()) {
                failDescription("part " + p.name + " comes before its parent " + parent);
            }
            p.parentIndex = found->second;
        }
        // The defaults depend on the parent: a root is of type "null" and inherits neither alpha
        // nor hide, while a child is "normal" and inherits both.
        p.type = member<std::string>(d, "type", parent.empty() ? "null" : "normal");
        p.show = member(d, "show", true);
        const Json inherit = member(d, "inherit", Json::object());
        p.inheritAlpha = member(inherit, "alpha", !parent.empty());
        p.inheritHide = member(inherit, "hide", !parent.empty());
        p.alphaBlendType = member<std::string>(d, "blend", "mix");
        p.refAnimePack = member<std::string>(d, "refAnimePack", "");
        p.refAnime = member<std::string>(d, "refAnime", "");
        // Must run before the push_back, while the size of the list is still the index this part
        // will get.
        if (!indices.emplace(p.name, static_cast<int>(parts.size())).second) {
            failDescription("two parts named " + p.name);
        }
        parts.push_back(std::move(p));
    }
    return parts;
}

} // namespace

// A lone map takes its name from the source's stem; a "name" in its description is not read.
void buildCellMap(const Source& source, FileTree& tree)
{
    addCellMap(source, cellMapOf(*source.painter, source.description, source.stem), tree);
}

// The order of steps matters: the maps are built first because the cell index is made from them,
// and the parts come before the animes because animeOf looks them up in the pack.
void buildPack(const Source& source, FileTree& tree)
{
    const Json& d = source.description;
    std::vector<BuiltCellMap> maps;
    for (const Json& m : member(d, "cellMaps", Json::array())) {
        // A map without a name takes the source's stem, so a pack with several maps has to name
        // them, or they get the same output paths.
        maps.push_back(cellMapOf(*source.painter, m, member<std::string>(m, "name", source.stem)));
    }
    SpritePack pack;
    pack.name = source.stem;
    pack.parts = partsOf(member(d, "parts", Json::array()));
    if (pack.parts.empty()) {
        failDescription("a pack needs parts");
    }
    for (const BuiltCellMap& m : maps) {
        // The pack refers to the map as ".ssce", while addCellMap writes the file with the "z"
        // container's ending, ".sscez".
        pack.cellmapNames.push_back(m.map.name + ".ssce");
    }
    const CellIndex cells = indexCells(maps);
    for (const Json& a : member(d, "animes", Json::array())) {
        pack.animes.push_back(animeOf(a, pack, cells));
    }
    pack.split = member(d, "split", false);
    addOutput(tree, source.output(".ssaez"), zOf(SpriteProjectWriter::writePack(pack)));
    if (pack.split) {
        // The player finds each anime in "<pack name>/<anime>.xmlz" beside the pack.
        for (const SpriteAnime& a : pack.animes) {
            addOutput(tree, source.folder + pack.name + "/" + a.name + ".xmlz",
                      zOf(SpriteProjectWriter::writeAnime(a)));
        }
    }
    for (const BuiltCellMap& m : maps) {
        addCellMap(source, m, tree);
    }
}

} // namespace vesk::content
