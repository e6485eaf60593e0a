/*
 * Holds the packs, cell maps and textures of one loaded project, resolves file names to URLs and
 * looks up packs and cells by name. Lookups walk the lists in order, so the first match wins when
 * names repeat. Packs and cell maps sit in shared lists that clones point to as well, while
 * textures are owned per project and let go by dispose.
 */
#include "vesk/sspjplayer/data/Project.hpp"

#include "vesk/sspjplayer/data/SsaeProject.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/display/Texture.hpp"

namespace vesk::sspjplayer {

Project::Project(std::string sspjUrl)
    : sspjUrl_(std::move(sspjUrl)), animePacks_(std::make_shared<AnimePackList>()),
      cellMaps_(std::make_shared<CellMapList>())
{
    const std::size_t slash = sspjUrl_.rfind('/');
    baseUrl_ = slash == std::string::npos ? std::string() : sspjUrl_.substr(0, slash);
}

Project::~Project() = default;

void Project::addDisposable(std::shared_ptr<engine::Texture> texture)
{
    disposableObjects_.push_back(std::move(texture));
}

std::string Project::createRelativeUrl(const std::string& filename) const
{
    if (pathResolver_) {
        // An absent or empty answer means the resolver does not know the name, and the rules below
        // apply.
        std::optional<std::string> resolved = pathResolver_->resolvePath(filename);
        if (resolved && !resolved->empty()) {
            return std::move(*resolved);
        }
    }
    if (filename.starts_with('/')) {
        return filename;
    }
    return baseUrl_ + "/" + filename;
}

std::string SsaeProject::createRelativeUrl(const std::string& filename) const
{
    const std::size_t slash = filename.rfind('/');
    if (slash != std::string::npos) {
        const std::string_view directory(filename.data(), slash + 1);
        // Drops a directory that the base URL already ends with, so it is not doubled: with base
        // "x/anim", the name "anim/a.png" becomes "x/anim/a.png", not "x/anim/anim/a.png". A
        // resolver then sees only "a.png".
        if ((baseUrl() + "/").ends_with(directory)) {
            return Project::createRelativeUrl(filename.substr(slash + 1));
        }
    }
    return Project::createRelativeUrl(filename);
}

std::shared_ptr<AnimePack> Project::getAnimePack(const std::string& name) const
{
    for (const auto& pack : *animePacks_) {
        if (name.empty() || pack->name() == name) {
            return pack;
        }
    }
    return nullptr;
}

Project::CellMapList Project::findCellMaps(const std::vector<std::string>& names) const
{
    CellMapList maps;
    maps.reserve(names.size());
    for (const std::string& name : names) {
        const std::size_t slash = name.rfind('/');
        // A name ending in "/" is kept whole, as nothing follows the slash to compare.
        const std::string_view base = slash == std::string::npos || slash + 1 == name.size()
                                          ? std::string_view(name)
                                          : std::string_view(name).substr(slash + 1);
        // The placeholder keeps result i matched to name i; leaving out an unknown map would shift
        // every later id.
        std::shared_ptr<CellMap> match = CellMap::DUMMY;
        for (const auto& map : *cellMaps_) {
            if (map->name() == base) {
                match = map;
                break;
            }
        }
        maps.push_back(std::move(match));
    }
    return maps;
}

std::shared_ptr<Cell> Project::getCell(const std::string& cellMapName, const std::string& cellName) const
{
    for (const auto& map : *cellMaps_) {
        if (cellMapName.empty() || map->name() == cellMapName) {
            // The first matching map decides: a cell missing there is not looked for in later
            // maps.
            return map->getCell(cellName);
        }
    }
    throw engine::ArgumentError("cellMap not found: " + cellMapName);
}

std::shared_ptr<Cell> Project::findCell(const std::string& cellName) const
{
    for (const auto& map : *cellMaps_) {
        // Passing false makes a missing cell come back as null, so the search can go on to the
        // next map.
        if (std::shared_ptr<Cell> cell = map->getCell(cellName, false)) {
            return cell;
        }
    }
    return nullptr;
}

void Project::dispose()
{
    // A released texture is never refilled after a lost context.
    for (const auto& texture : disposableObjects_) {
        texture->setRestoreCallback({});
    }
    // Drops only this project's references; a texture held elsewhere lives on, now without its
    // restore callback.
    disposableObjects_.clear();
}

std::shared_ptr<Project> Project::clone() const
{
    // The constructor derives baseUrl again from the URL. The copied pointers share the lists
    // themselves, so a pack added through either project shows up in both.
    auto copy = std::make_shared<Project>(sspjUrl_);
    copy->animePacks_ = animePacks_;
    copy->cellMaps_ = cellMaps_;
    copy->pathResolver_ = pathResolver_;
    return copy;
}

} // namespace vesk::sspjplayer
