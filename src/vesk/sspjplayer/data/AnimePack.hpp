#pragma once
// One pack file: a part tree, its animations (inline, or listed with the cell maps each needs
// and kept in split files), and the names of the cell maps its cell references index.

#include "vesk/sspjplayer/data/Anime.hpp"
#include "vesk/sspjplayer/data/AnimeCellMap.hpp"
#include "vesk/sspjplayer/data/Part.hpp"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vesk::sspjplayer {

class AnimePack {
public:
    // From a pack file's root element: parts, then animations, then the split list when there
    // were no animations, then the cell-map names without their extension.
    [[nodiscard]] static std::shared_ptr<AnimePack> loadXml(const pugi::xml_node& root);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::vector<std::shared_ptr<Part>>& parts() const { return parts_; }
    [[nodiscard]] const std::vector<std::string>& animeNames() const { return animeNames_; }
    [[nodiscard]] const std::unordered_map<std::string, std::shared_ptr<const Anime>>& animeMap() const
    {
        return animeMap_;
    }
    // The position of a name is the cell-map id of cell references.
    [[nodiscard]] const std::vector<std::string>& cellmapNames() const { return cellmapNames_; }
    [[nodiscard]] const std::vector<AnimeCellMap>& animeCellMaps() const { return animeCellMaps_; }

    // Stores an animation read from its split file.
    void setAnime(const std::string& name, std::shared_ptr<const Anime> anime);

    // With an empty name the first listed animation; null when absent or not loaded yet.
    [[nodiscard]] std::shared_ptr<const Anime> getAnime(const std::string& animeName = {}) const;
    // The stored animations in list order, null where one is not loaded.
    [[nodiscard]] std::vector<std::shared_ptr<const Anime>> getAllAnimes() const;
    // The descendants of the first part of that name, in array order, without it.
    [[nodiscard]] std::vector<std::shared_ptr<Part>>
    queryDescendantParts(std::string_view ancestorPartName) const;
    // The split entry of that name, or null.
    [[nodiscard]] const AnimeCellMap* findAnimeCellMap(std::string_view target) const;

private:
    std::string name_;
    std::vector<std::shared_ptr<Part>> parts_;
    std::vector<std::string> animeNames_;
    std::unordered_map<std::string, std::shared_ptr<const Anime>> animeMap_;
    std::vector<std::string> cellmapNames_;
    std::vector<AnimeCellMap> animeCellMaps_;
};

} // namespace vesk::sspjplayer
