/*
 * Holds a gallery still that is filled in two steps: the list record gives identity, thumbnail and
 * ownership, and update() adds the detail reply's title, counters and picture names. Both path
 * getters resolve the stored names through AssetUtil when asked.
 */
#include "vesk/model/data/StillItem.hpp"

#include "vesk/utils/AssetUtil.hpp"

#include "vesk/data/Messages.hpp"

#include <string_view>

namespace vesk::model {

StillItem::StillItem(std::int32_t id, std::int32_t categoryId, std::int32_t storyId, std::string title,
                     std::string thumbnailPath, std::uint32_t rarity, data::Date acquisitionDate,
                     bool isFavorite, bool isNew)
    : id(id), categoryId(categoryId), storyId(storyId), title(std::move(title)),
      thumbnailPath(std::move(thumbnailPath)), rarity(rarity), acquisitionDate(acquisitionDate),
      isFavorite(isFavorite), isNew(isNew)
{
}

std::shared_ptr<StillItem> StillItem::fromCmddStillSelector(std::int32_t categoryId, std::int32_t storyId,
                                                            const data::CmddStillSelector& c)
{
    constexpr std::string_view base = BASE_DIR;
    constexpr std::string_view suffix = THUMBNAIL_SUFFIX;
    const std::string_view name = c.thumbnailPath ? std::string_view(*c.thumbnailPath) : std::string_view();
    // A thumbnail name of a01 gives common/still/a01.rqz; an absent name counts as empty. The
    // reserved size is the exact total, so the appends do not reallocate.
    std::string thumbnail;
    thumbnail.reserve(base.size() + name.size() + suffix.size());
    thumbnail.append(base).append(name).append(suffix);
    return std::make_shared<StillItem>(c.id, categoryId, storyId, std::string(), std::move(thumbnail),
                                       static_cast<std::uint32_t>(c.rarity), c.dateGotten, c.favorite,
                                       c.isNew);
}

// Can be called again: each call replaces the whole picture list and leaves isNew, rarity and the
// acquisition date as they were.
void StillItem::update(const data::CmdGetStillDetailResp& c)
{
    title = c.stillTitle.value_or("");
    isFavorite = c.favorite;
    restToEvolve = c.restToEvolve;
    restToOpenStory = c.restToOpenStory;
    std::vector<std::string> paths;
    if (c.imagePathList) {
        for (const auto& holder : *c.imagePathList) {
            // A null holder keeps its place as an empty name, so picture indexes stay those of the
            // reply.
            paths.push_back(holder ? holder->value.value_or("") : "");
        }
    }
    pathList = std::move(paths);
}

std::optional<std::string> StillItem::getFullPath(std::size_t idx) const
{
    // With three pictures, idx 0 to 2 give a path and 3 gives none.
    if (!pathList || idx >= pathList->size()) {
        return std::nullopt;
    }
    return utils::AssetUtil::resolveOutsideName(BASE_DIR + (*pathList)[idx] + SUFFIX);
}

std::string StillItem::thumbnailFullPath() const
{
    return utils::AssetUtil::resolveOutsideName(thumbnailPath);
}

} // namespace vesk::model
