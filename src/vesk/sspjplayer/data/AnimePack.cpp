/*
 * Reads a pack file into parts, animations and cell-map names, and answers lookups by name. A pack
 * either carries its animations inline, which fills the name list and the map together, or lists
 * split entries, which fill only the names; setAnime then supplies each animation once its own
 * file is read. Until that happens getAnime returns null for a listed name.
 */
#include "vesk/sspjplayer/data/AnimePack.hpp"

#include "vesk/sspjplayer/data/LoaderUtil.hpp"

#include <unordered_set>

namespace vesk::sspjplayer {

// An attribute "0 2" gives mapIds {0, 2}, in the order written. A missing attribute reads as an
// empty text in pugixml.
AnimeCellMap AnimeCellMap::loadXml(const pugi::xml_node& elem)
{
    AnimeCellMap entry;
    entry.name = elem.attribute("name").value();
    for (const std::string_view id : LoaderUtil::split(elem.attribute("mapId").value())) {
        entry.mapIds.push_back(LoaderUtil::parseInt(id));
    }
    return entry;
}

namespace {

// "face.parts.ssce" -> "face.parts"; a name whose only "." is its first character stays.
std::string withoutExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

} // namespace

std::shared_ptr<AnimePack> AnimePack::loadXml(const pugi::xml_node& root)
{
    auto pack = std::make_shared<AnimePack>();
    pack->name_ = LoaderUtil::childText(root, "name");
    Part::LoadedParts loaded;
    for (const pugi::xml_node record : root.child("Model").child("partList").children("value")) {
        // A record is parsed with only the parts listed above it at hand, so the order of the
        // records matters.
        std::shared_ptr<Part> part = Part::loadXML(record, loaded);
        // Stored as a copy of the pointer first, because the next line moves `part` away.
        loaded[part->arrayIndex()] = part;
        pack->parts_.push_back(std::move(part));
    }
    for (const pugi::xml_node elem : root.child("animeList").children("anime")) {
        std::shared_ptr<const Anime> anime = Anime::loadXml(elem);
        // The list keeps the file's order, which the unordered map loses; getAnime needs it to
        // find the first animation.
        pack->animeNames_.push_back(anime->name());
        pack->animeMap_[anime->name()] = std::move(anime);
    }
    // The split list counts only when there was no inline animation. The test stands before the
    // loop because the loop itself adds names.
    if (pack->animeNames_.empty()) {
        for (const pugi::xml_node elem : root.child("animeCellmapList").children("animeCellmap")) {
            pack->animeCellMaps_.push_back(AnimeCellMap::loadXml(elem));
            pack->animeNames_.push_back(pack->animeCellMaps_.back().name);
        }
    }
    for (const pugi::xml_node value : root.child("cellmapNames").children("value")) {
        // Each value is pushed, even an empty one: skipping one would shift the ids of all names
        // after it.
        pack->cellmapNames_.push_back(withoutExtension(value.text().get()));
    }
    return pack;
}

// Replaces an animation already stored under the name but does not touch animeNames_. An unlisted
// name can therefore be found by getAnime, yet getAllAnimes leaves it out.
void AnimePack::setAnime(const std::string& name, std::shared_ptr<const Anime> anime)
{
    animeMap_[name] = std::move(anime);
}

std::shared_ptr<const Anime> AnimePack::getAnime(const std::string& animeName) const
{
    // Guards the front() call below, which is undefined on an empty vector.
    if (animeName.empty() && animeNames_.empty()) {
        return nullptr;
    }
    const auto found = animeMap_.find(animeName.empty() ? animeNames_.front() : animeName);
    return found == animeMap_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<const Anime>> AnimePack::getAllAnimes() const
{
    std::vector<std::shared_ptr<const Anime>> animes;
    animes.reserve(animeNames_.size());
    for (const std::string& name : animeNames_) {
        // A null is kept in place so that index i still belongs to animeNames()[i].
        animes.push_back(getAnime(name));
    }
    return animes;
}

// A single pass is enough only while each parent stands before its children. With root (0), a (1,
// parent 0), b (2, parent 1) and c (3, parent 0), asking for "a" marks 1, then takes b through its
// parent 1 and passes over c. An unknown name gives an empty list.
std::vector<std::shared_ptr<Part>> AnimePack::queryDescendantParts(std::string_view ancestorPartName) const
{
    std::vector<std::shared_ptr<Part>> descendants;
    std::unordered_set<int> marked;
    bool found = false;
    for (const auto& part : parts_) {
        if (!found) {
            if (part->name() == ancestorPartName) {
                found = true;
                marked.insert(part->arrayIndex());
            }
        } else if (marked.contains(part->parentIndex())) {
            marked.insert(part->arrayIndex());
            descendants.push_back(part);
        }
    }
    return descendants;
}

// The result points into the pack's own list, so it must not outlive the pack. A pack with inline
// animations has no entries and gives null.
const AnimeCellMap* AnimePack::findAnimeCellMap(std::string_view target) const
{
    for (const AnimeCellMap& entry : animeCellMaps_) {
        if (entry.name == target) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace vesk::sspjplayer
