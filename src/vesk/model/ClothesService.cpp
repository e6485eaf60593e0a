/*
 * Translates between the numbers and names used for clothing, and builds one fixed outfit. The
 * lookups rest on two tables in which the position of an entry is its meaning, so reordering them
 * changes results without any compile error. Slots count from 0, while costume positions and
 * effect values count from 1 and are range-checked before the shift. Out-of-range numbers raise an
 * ArgumentError, but an unknown slot name just gives -1.
 */
#include "vesk/model/ClothesService.hpp"

#include "vesk/Constants.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/GameUtil.hpp"

#include "engine/app/ArgumentError.hpp"

#include <array>
#include <string_view>

namespace vesk::model {
namespace {

// The index is the slot number, so "glasses" is slot 4. The order has to agree with the slot
// constants of ClothesItem.
constexpr std::array<std::string_view, CharClothes::LIST_LENGTH> SLOT_NAMES{
    "up", "under", "head", "face", "glasses", "pierce", "mouth", "arm"};

// Indexed by effect value minus 1: value 1 takes the first name and value 5 the last.
constexpr std::array<std::string_view, 5> EFFECT_ICONS{"quest_item_tim_plus_2", "quest_item_gld_bon_2",
                                                       "quest_item_ex_up_2", "quest_item_sph_up_2",
                                                       "quest_item_itm_up_2"};

std::shared_ptr<ClothesItem> merithPiece(std::uint32_t slot, const std::string& picture,
                                         const std::string& name)
{
    return std::make_shared<ClothesItem>(
        name, std::string(ClothesSku::TEXTURE_BASE_DIR) + "pclothes/" + picture, "", "", slot, 1, 0, 0, 0,
        false, utils::GameUtil::randomIntRange(0, 9999), 0u);
}

} // namespace

int ClothesService::categoryName2Id(const std::string& name)
{
    for (std::size_t slot = 0; slot < SLOT_NAMES.size(); ++slot) {
        if (SLOT_NAMES[slot] == name) {
            return static_cast<int>(slot);
        }
    }
    return -1;
}

int ClothesService::costumePosition2CategoryId(std::uint32_t position)
{
    // Position 0 would become -1, which is no slot. The two-piece position 9 is refused as well,
    // since it stands for two slots; callers have to handle it before they come here.
    if (position < 1 || position > CharClothes::LIST_LENGTH) {
        throw engine::ArgumentError("Unknown CostumePosition: " + std::to_string(position));
    }
    return static_cast<int>(position) - 1;
}

std::string ClothesService::getIconFile(const ClothesSku& c)
{
    return utils::AssetUtil::resolveOutsideName("common/image/clothes/thumbnail_cl/" + c.iconPath +
                                                ClothesSku::SUFFIX);
}

std::vector<std::string> ClothesService::convertSpecialEffect2textureName(const CharClothes::Slots& slots)
{
    std::vector<std::string> names;
    for (const auto& item : slots) {
        if (!item) {
            continue;
        }
        // Repeated effects give repeated names. One value outside the table raises out of the
        // loop, and the names gathered so far are lost.
        for (const std::int32_t effect : item->assistEffects) {
            names.push_back(enumSpecialEffect2textureName(effect));
        }
    }
    return names;
}

std::string ClothesService::enumSpecialEffect2textureName(std::int32_t value)
{
    if (value < 1 || value > static_cast<std::int32_t>(EFFECT_ICONS.size())) {
        throw engine::ArgumentError("Unknown SpecialEffect: " + std::to_string(value));
    }
    return std::string(EFFECT_ICONS[static_cast<std::size_t>(value - 1)]);
}

std::shared_ptr<CharClothes> ClothesService::getMerithCostume()
{
    // The display name is the family name, a space and the given name.
    const std::string_view fullName = Constants::CHAR_ID_TO_NAME[Constants::CHAR_ID_MERITH];
    // Takes what follows the first space: "A B" gives "[B]". Without a space, find() returns npos
    // and npos + 1 wraps to 0, so the whole name is used.
    const std::string bracket = "[" + std::string(fullName.substr(fullName.find(' ') + 1)) + "]";
    return CharClothes::withHash({
        {"up", merithPiece(ClothesItem::UP, "cl_pclothes_ch06_01_up", bracket + "ストライプジャケット")},
        {"under", merithPiece(ClothesItem::UNDER, "cl_pclothes_ch06_01_under", bracket + "細身デニム")},
    });
}

} // namespace vesk::model
