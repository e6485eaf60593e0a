#pragma once
// One cell-map file: a name that packs refer to, the image it cuts, and its cells, found by
// name (the later of two cells of one name).

#include "vesk/sspjplayer/data/Cell.hpp"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::sspjplayer {

class CellMap {
public:
    CellMap(std::string name, std::string imagePath, std::vector<std::shared_ptr<Cell>> cells,
            const std::shared_ptr<engine::Texture>& texture = nullptr);

    // Stands for a pack's cell map that is not loaded: "dummyCellMap", image "dummy", no cells.
    static const std::shared_ptr<CellMap> DUMMY;

    // From a cell-map file's root element.
    [[nodiscard]] static std::shared_ptr<CellMap> loadXml(const pugi::xml_node& root);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::string& imagePath() const { return imagePath_; }
    // The loader replaces it before the image is read.
    void setImagePath(std::string path) { imagePath_ = std::move(path); }
    [[nodiscard]] const std::vector<std::shared_ptr<Cell>>& cells() const { return cells_; }

    // Throws ArgumentError "cell not found: " + name, or gives null when told not to raise.
    [[nodiscard]] std::shared_ptr<Cell> getCell(const std::string& name, bool raiseException = true) const;
    // Gives every cell its sub-texture of the image.
    void loadTexture(const std::shared_ptr<engine::Texture>& texture);
    // The same name and image path with a clone of every cell, without textures.
    [[nodiscard]] std::shared_ptr<CellMap> cloneWithoutTexture() const;

private:
    std::string name_;
    std::string imagePath_;
    std::vector<std::shared_ptr<Cell>> cells_;
    std::unordered_map<std::string, std::shared_ptr<Cell>> byName_;
};

} // namespace vesk::sspjplayer
