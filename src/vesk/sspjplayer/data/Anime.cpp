/*
 * Builds one animation from its XML element and answers lookups on the result. loadXml fills a
 * Fields record and hands it to the constructor, which adds the two built-in labels and works out
 * the canvas point of the origin. The header values are checked in both places. loadXml returns a
 * pointer to const, and no method changes the object afterwards.
 */
#include "vesk/sspjplayer/data/Anime.hpp"

#include "vesk/sspjplayer/data/LoaderUtil.hpp"

#include "engine/app/ArgumentError.hpp"

#include <set>

namespace vesk::sspjplayer {

namespace {

// A frame rate below 1 gives no usable frame time, and the length bounds every frame table.
void checkHeader(const std::string& name, int fps, int frameCount)
{
    if (fps < 1) {
        throw engine::ArgumentError("Animation " + name + " has an invalid fps: " + std::to_string(fps));
    }
    if (frameCount < 1 || frameCount > Anime::MAX_FRAME_COUNT) {
        throw engine::ArgumentError("Animation " + name +
                                    " has an invalid frameCount: " + std::to_string(frameCount));
    }
}

} // namespace

Anime::Anime(Fields fields) : f_(std::move(fields))
{
    // Fields can also reach the constructor without loadXml, so the check is repeated here; "_end"
    // below needs at least one frame.
    checkHeader(f_.name, f_.fps, f_.frameCount);
    f_.labels["_start"] = 0;
    // Frames count from 0, so 60 frames give "_end" = 59.
    f_.labels["_end"] = f_.frameCount - 1;
    // Pivot (0, 0) is the canvas centre: a 200 x 100 canvas gives (100, 50), and a pivotX of -0.5
    // gives x = 0.
    leftTop2pivot_ = {f_.canvasWidth * (0.5 + f_.pivotX), f_.canvasHeight * (0.5 + f_.pivotY)};
}

std::shared_ptr<const Anime> Anime::loadXml(const pugi::xml_node& elem)
{
    Fields f;
    f.name = LoaderUtil::childText(elem, "name");
    const pugi::xml_node settings = elem.child("settings");
    f.fps = LoaderUtil::parseInt(LoaderUtil::childText(settings, "fps"));
    f.frameCount = LoaderUtil::parseInt(LoaderUtil::childText(settings, "frameCount"));
    // Checked before the part animations are read, so a bad header fails without parsing any
    // track.
    checkHeader(f.name, f.fps, f.frameCount);
    f.sortMode = &PartsSortMode::parse(LoaderUtil::childText(settings, "sortMode"));
    for (const pugi::xml_node partAnime : elem.child("partAnimes").children("partAnime")) {
        std::shared_ptr<const PartAnime> parsed = PartAnime::loadXml(partAnime);
        // When a part name is repeated, the later element replaces the earlier one.
        f.partAnimeMap[parsed->partName()] = std::move(parsed);
    }
    const Vec2 canvas = LoaderUtil::parsePoint(LoaderUtil::childText(settings, "canvasSize"));
    f.canvasWidth = canvas.x;
    f.canvasHeight = canvas.y;
    const Vec2 pivot = LoaderUtil::parsePoint(LoaderUtil::childText(settings, "pivot"));
    f.pivotX = pivot.x;
    f.pivotY = pivot.y;
    for (const pugi::xml_node label : elem.child("labels").children("value")) {
        f.labels[std::string(LoaderUtil::childText(label, "name"))] =
            LoaderUtil::parseInt(LoaderUtil::childText(label, "time"));
    }
    return std::make_shared<const Anime>(std::move(f));
}

std::shared_ptr<const PartAnime> Anime::partAnime(const std::string& partName) const
{
    const auto found = f_.partAnimeMap.find(partName);
    return found == f_.partAnimeMap.end() ? nullptr : found->second;
}

std::vector<int> Anime::getRequiredCellMapIds() const
{
    // The part map has no fixed order; the set sorts the ids and drops repeats, so keys on maps 2,
    // 0 and 2 give {0, 2}.
    std::set<int> ids;
    for (const auto& [name, partAnime] : f_.partAnimeMap) {
        if (const Attribute* cells = partAnime->attribute(AttributeKind::CELL)) {
            for (const Attribute::Key& key : cells->keys()) {
                if (const CellRef* ref = std::get_if<CellRef>(&key.value)) {
                    ids.insert(ref->mapId());
                }
            }
        }
    }
    return {ids.begin(), ids.end()};
}

} // namespace vesk::sspjplayer
