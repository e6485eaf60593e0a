#pragma once
// An entry of the gallery's per-character list: a story category (or an epilogue's chapter id)
// and a character, 0 for the "other" entry.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::data {
class CmddStillChapterSelector;
} // namespace vesk::data

namespace vesk::model {

class CharSelectorItem {
public:
    static constexpr std::int32_t CHAR_ID_ETC = 0;
    // The cell map of the button textures in the gallery's project.
    static constexpr const char* CELL_MAP_NAME = "library3";

    // The texture comes from the character id; outside 0 to 6 raises "Unknown charId: " and the id.
    CharSelectorItem(std::int32_t categoryId, std::int32_t charId, bool isNew);

    // One entry per record, its id as character id; no list gives an empty list.
    [[nodiscard]] static std::vector<std::shared_ptr<CharSelectorItem>> fromCmddStillChapterSelectorList(
        std::int32_t categoryId,
        const std::optional<std::vector<std::shared_ptr<data::CmddStillChapterSelector>>>& src);

    std::int32_t categoryId;
    std::int32_t charId;
    std::string listItemTexture;
    bool isNew;
};

} // namespace vesk::model
