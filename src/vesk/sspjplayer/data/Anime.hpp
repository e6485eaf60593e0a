#pragma once
// One animation of a pack: its frame rate and length, canvas and origin, labels, and the
// animation of each part it uses.

#include "vesk/sspjplayer/data/Geometry.hpp"
#include "vesk/sspjplayer/data/PartAnime.hpp"
#include "vesk/sspjplayer/data/PartsSortMode.hpp"

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::sspjplayer {

class Anime {
public:
    // The longest animation accepted: ten minutes at 60 frames per second.
    static constexpr int MAX_FRAME_COUNT = 36000;

    struct Fields {
        std::string name;
        int fps = 0;
        int frameCount = 0;
        const PartsSortMode* sortMode = &PartsSortMode::PRIO;
        double canvasWidth = 0;
        double canvasHeight = 0;
        double pivotX = 0;
        double pivotY = 0;
        std::unordered_map<std::string, std::shared_ptr<const PartAnime>> partAnimeMap;
        // The file's labels; "_start" and "_end" are set over them.
        std::map<std::string, int> labels;
    };

    // Throws ArgumentError when fps is below 1 or frameCount is outside 1 to MAX_FRAME_COUNT.
    explicit Anime(Fields fields);

    // From an animation element ("anime" under "animeList", or a split file's root).
    [[nodiscard]] static std::shared_ptr<const Anime> loadXml(const pugi::xml_node& elem);

    [[nodiscard]] const std::string& name() const { return f_.name; }
    [[nodiscard]] int fps() const { return f_.fps; }
    [[nodiscard]] int frameCount() const { return f_.frameCount; }
    [[nodiscard]] const PartsSortMode& sortMode() const { return *f_.sortMode; }
    [[nodiscard]] double canvasWidth() const { return f_.canvasWidth; }
    [[nodiscard]] double canvasHeight() const { return f_.canvasHeight; }
    [[nodiscard]] double pivotX() const { return f_.pivotX; }
    [[nodiscard]] double pivotY() const { return f_.pivotY; }
    [[nodiscard]] const std::unordered_map<std::string, std::shared_ptr<const PartAnime>>&
    partAnimeMap() const
    {
        return f_.partAnimeMap;
    }
    // The part's animation here, or null when this animation does not use the part.
    [[nodiscard]] std::shared_ptr<const PartAnime> partAnime(const std::string& partName) const;
    [[nodiscard]] const std::map<std::string, int>& labels() const { return f_.labels; }
    // The canvas point of the origin: (width x (0.5 + pivotX), height x (0.5 + pivotY)).
    [[nodiscard]] Vec2 leftTop2pivot() const { return leftTop2pivot_; }

    // Every cell-map id that a CELL key of any part refers to, once each, ascending.
    [[nodiscard]] std::vector<int> getRequiredCellMapIds() const;

private:
    Fields f_;
    Vec2 leftTop2pivot_;
};

} // namespace vesk::sspjplayer
