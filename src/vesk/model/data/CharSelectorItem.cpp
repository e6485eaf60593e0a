/*
 * Turns the gallery's chapter selector records into list entries, each with the button texture of
 * its character. The texture is looked up during construction, so an entry with an unknown
 * character id never comes into being.
 */
#include "vesk/model/data/CharSelectorItem.hpp"

#include "vesk/data/Messages.hpp"

#include "engine/app/ArgumentError.hpp"

#include <array>
#include <string_view>

namespace vesk::model {
namespace {

// The index is the character id: 0 gives "l_other_btn" and 3 gives "l_ch03_btn".
constexpr std::array<std::string_view, 7> TEXTURES{"l_other_btn", "l_ch01_btn", "l_ch02_btn", "l_ch03_btn",
                                                   "l_ch04_btn",  "l_ch05_btn", "l_ch06_btn"};

std::string textureOf(std::int32_t charId)
{
    // Negative ids must be refused before the cast to size_t, which would turn them into huge
    // indexes.
    if (charId < 0 || charId >= static_cast<std::int32_t>(TEXTURES.size())) {
        throw engine::ArgumentError("Unknown charId: " + std::to_string(charId));
    }
    return std::string(TEXTURES[static_cast<std::size_t>(charId)]);
}

} // namespace

CharSelectorItem::CharSelectorItem(std::int32_t categoryId, std::int32_t charId, bool isNew)
    : categoryId(categoryId), charId(charId), listItemTexture(textureOf(charId)), isNew(isNew)
{
}

std::vector<std::shared_ptr<CharSelectorItem>> CharSelectorItem::fromCmddStillChapterSelectorList(
    std::int32_t categoryId,
    const std::optional<std::vector<std::shared_ptr<data::CmddStillChapterSelector>>>& src)
{
    std::vector<std::shared_ptr<CharSelectorItem>> items;
    if (src) {
        for (const auto& record : *src) {
            if (record) {
                // Null records are skipped, but one id outside 0 to 6 raises out of the loop and
                // no list is returned.
                items.push_back(std::make_shared<CharSelectorItem>(categoryId, record->id, record->isNew));
            }
        }
    }
    return items;
}

} // namespace vesk::model
