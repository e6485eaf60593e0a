#pragma once
// One loaded sprite-animation project: its packs and cell maps, the rule that turns the file
// names inside it into URLs, and the textures its loads created. After loading it is shared by
// every player and clone, read-only except part visibility and cell textures.

#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/CellMap.hpp"

#include "vesk/common/display/IPathResolver.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {
class Texture;
}

namespace vesk::sspjplayer {

class Project {
public:
    using AnimePackList = std::vector<std::shared_ptr<AnimePack>>;
    using CellMapList = std::vector<std::shared_ptr<CellMap>>;

    explicit Project(std::string sspjUrl);
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;
    virtual ~Project();

    [[nodiscard]] const std::string& sspjUrl() const { return sspjUrl_; }
    // sspjUrl up to its last "/"; empty without one.
    [[nodiscard]] const std::string& baseUrl() const { return baseUrl_; }

    // In the order their files were parsed. Clones share these very lists.
    [[nodiscard]] AnimePackList& animePacks() { return *animePacks_; }
    [[nodiscard]] const AnimePackList& animePacks() const { return *animePacks_; }
    [[nodiscard]] CellMapList& cellMaps() { return *cellMaps_; }
    [[nodiscard]] const CellMapList& cellMaps() const { return *cellMaps_; }
    [[nodiscard]] const std::shared_ptr<CellMapList>& cellMapList() const { return cellMaps_; }
    // Gives this project its own list (a clone that changes its cell maps does so first).
    void setCellMapList(std::shared_ptr<CellMapList> list) { cellMaps_ = std::move(list); }

    [[nodiscard]] const std::shared_ptr<const common::IPathResolver>& pathResolver() const
    {
        return pathResolver_;
    }
    void setPathResolver(std::shared_ptr<const common::IPathResolver> resolver)
    {
        pathResolver_ = std::move(resolver);
    }

    // The textures the loads of this project made; dispose() releases them.
    [[nodiscard]] const std::vector<std::shared_ptr<engine::Texture>>& disposableObjects() const
    {
        return disposableObjects_;
    }
    void addDisposable(std::shared_ptr<engine::Texture> texture);

    // The URL of a file named inside the project: the resolver's answer when it has one, else a
    // name starting with "/" as it is, else baseUrl + "/" + name.
    [[nodiscard]] virtual std::string createRelativeUrl(const std::string& filename) const;

    // With an empty name the first pack; else the first of that name; null when none.
    [[nodiscard]] std::shared_ptr<AnimePack> getAnimePack(const std::string& name = {}) const;
    // One map per name, matched by the text after the last "/" against the maps' own names;
    // DUMMY where none matches, so the list is indexed by cell-map id.
    [[nodiscard]] CellMapList findCellMaps(const std::vector<std::string>& names) const;
    // The cell of the first map of that name (the first map when empty). Throws ArgumentError
    // "cellMap not found: " + map name or "cell not found: " + cell name.
    [[nodiscard]] std::shared_ptr<Cell> getCell(const std::string& cellMapName,
                                                const std::string& cellName) const;
    // The first cell of that name in any map, or null.
    [[nodiscard]] std::shared_ptr<Cell> findCell(const std::string& cellName) const;

    // Releases the textures of disposableObjects and empties it; packs and maps stay.
    void dispose();
    // A plain project for the same URL sharing the packs, the cell-map list and the resolver,
    // with no textures of its own.
    [[nodiscard]] std::shared_ptr<Project> clone() const;

private:
    std::string sspjUrl_;
    std::string baseUrl_;
    std::shared_ptr<AnimePackList> animePacks_;
    std::shared_ptr<CellMapList> cellMaps_;
    std::shared_ptr<const common::IPathResolver> pathResolver_;
    std::vector<std::shared_ptr<engine::Texture>> disposableObjects_;
};

} // namespace vesk::sspjplayer
