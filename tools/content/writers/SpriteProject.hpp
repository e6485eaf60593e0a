#pragma once
// The sprite-animation files the client's player reads, as plain models, and their writer: the
// pack (".ssae", with its part tree and inline animes), a split anime file, the cell map
// (".ssce") and the project file (".sspj"). Tests build fixtures with it; the content tool
// builds its packs from descriptions into it.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vesk::content {

struct SpriteCell {
    std::string name;
    double x = 0, y = 0, width = 0, height = 0; // in the image's units (pixels / scale)
    double pivotX = 0, pivotY = 0;              // fractions from the centre, x right, y up
};

struct SpriteCellMap {
    std::string name;
    std::string imagePath; // "name.png": the native loader reads "name.rqz"
    std::vector<SpriteCell> cells;
};

struct SpritePart {
    std::string name;
    int parentIndex = -1;
    std::string type = "normal"; // "null", "normal", "text", "instance"
    bool show = true;
    bool inheritFromParent = false; // inheritType "parent": share the parent's flags
    bool inheritAlpha = true;
    bool inheritHide = true;
    std::string alphaBlendType = "mix";
    std::string refAnimePack, refAnime; // instance parts
};

struct CellValue {
    int mapId = 0;
    std::string name;
};
struct ColorBlendValue {
    std::string blendType = "mix";
    bool whole = true;
    unsigned color = 0xFFFFFFFF; // ARGB
    double rate = 1;
};
struct InstanceValue {
    int loopNum = 1;
    std::string startLabel = "_start";
    int startOffset = 0;
    std::string endLabel = "_end";
    int endOffset = 0;
    double speed = 1;
    bool infinity = false;
};
struct VertexValue {
    std::array<std::pair<double, double>, 4> corners{}; // LT, RT, LB, RB
};
// Numbers for the continuous kinds, bool for HIDE, int for PRIO.
using KeyValue = std::variant<double, bool, int, CellValue, ColorBlendValue, InstanceValue, VertexValue>;

struct SpriteKey {
    int time = 0;
    KeyValue value = 0.0;
    std::string ipType;                         // empty: none
    std::optional<std::array<double, 4>> curve; // bezier handles
};

struct SpriteAttribute {
    std::string tag; // "POSX", "CELL", ...
    std::vector<SpriteKey> keys;
};

struct SpritePartAnime {
    std::string partName;
    std::vector<SpriteAttribute> attributes;
};

struct SpriteAnime {
    std::string name;
    int fps = 30;
    int frameCount = 1;
    std::string sortMode = "prio";
    double canvasWidth = 640, canvasHeight = 1136;
    double pivotX = 0, pivotY = 0;
    std::vector<std::pair<std::string, int>> labels;
    std::vector<SpritePartAnime> partAnimes;
};

struct SpritePack {
    std::string name;
    std::vector<SpritePart> parts;
    std::vector<SpriteAnime> animes;
    std::vector<std::string> cellmapNames; // file names relative to the pack ("popup.ssce")
    // Split packs list their animes with the cell-map ids each one uses; the animes go to
    // "<pack name>/<anime>.xmlz" files (writeAnime).
    bool split = false;
};

class SpriteProjectWriter {
public:
    SpriteProjectWriter() = delete;

    [[nodiscard]] static std::string writePack(const SpritePack& pack);
    [[nodiscard]] static std::string writeAnime(const SpriteAnime& anime);
    [[nodiscard]] static std::string writeCellMap(const SpriteCellMap& map);
    [[nodiscard]] static std::string writeProject(const std::string& name,
                                                  const std::vector<std::string>& packFiles);
    // The cell-map ids an anime's CELL keys use, ascending.
    [[nodiscard]] static std::vector<int> cellMapIds(const SpriteAnime& anime);
    // A number as the player reads it: fixed notation, at most six decimals, no trailing zeros.
    [[nodiscard]] static std::string number(double value);
};

} // namespace vesk::content
