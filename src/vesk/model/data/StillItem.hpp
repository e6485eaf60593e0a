#pragma once
// One still picture of the gallery with its state. The title, the counters and the picture
// names arrive with the detail reply; until then `pathList` is none.

#include "vesk/data/Types.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::data {
class CmddStillSelector;
class CmdGetStillDetailResp;
} // namespace vesk::data

namespace vesk::model {

class StillItem {
public:
    static constexpr const char* SUFFIX = ".jpg";
    static constexpr const char* THUMBNAIL_SUFFIX = ".rqz";
    static constexpr const char* BASE_DIR = "common/still/";
    static constexpr std::int32_t CHAR_ID_ETC = 0;

    StillItem(std::int32_t id, std::int32_t categoryId, std::int32_t storyId, std::string title,
              std::string thumbnailPath, std::uint32_t rarity, data::Date acquisitionDate, bool isFavorite,
              bool isNew);

    // `thumbnailPath` is "common/still/" + the record's thumbnail name + ".rqz".
    [[nodiscard]] static std::shared_ptr<StillItem>
    fromCmddStillSelector(std::int32_t categoryId, std::int32_t storyId, const data::CmddStillSelector& c);

    // Takes title, favourite mark, counters and picture names (no list gives an empty list).
    void update(const data::CmdGetStillDetailResp& c);

    // The file of picture `idx`; none before the detail or past the list. A refused picture name
    // gives the file that never exists.
    [[nodiscard]] std::optional<std::string> getFullPath(std::size_t idx) const;
    [[nodiscard]] std::string thumbnailFullPath() const;
    // Owned stills only.
    [[nodiscard]] bool isOpenable() const { return acquisitionDate.has_value(); }
    [[nodiscard]] bool canEvolve() const { return restToEvolve >= 0; }
    [[nodiscard]] bool hasStory() const { return restToOpenStory >= 0; }

    std::int32_t id;
    // Story category of the list the still came from (1 to 4).
    std::int32_t categoryId;
    // Chapter or character id of that list; -1 for costume stills.
    std::int32_t storyId;
    std::string title;
    std::optional<std::vector<std::string>> pathList;
    // -1: does not evolve; 0: fully evolved; n: n more copies needed.
    std::int32_t restToEvolve = -1;
    // -1: no story; 0: unlocked; n: n more copies needed.
    std::int32_t restToOpenStory = -1;
    std::string thumbnailPath;
    std::uint32_t rarity;
    // None when the player does not own it.
    data::Date acquisitionDate;
    bool isFavorite;
    bool isNew;
};

} // namespace vesk::model
