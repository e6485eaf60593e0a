#include "vesk/model/data/ClothesSku.hpp"

#include "vesk/model/ClothesService.hpp"
#include "vesk/model/data/ClothesItemSet.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "vesk/data/Messages.hpp"

#include "engine/app/Error.hpp"

namespace vesk::model {
namespace {

// The set's values of a costume record for the given slot and picture.
std::shared_ptr<ClothesItem> piece(const data::CmddCostume& d, std::uint32_t slot,
                                   const data::String& picture)
{
    return std::make_shared<ClothesItem>(
        d.name.value_or(""), ClothesSku::TEXTURE_BASE_DIR + picture.value_or(""), d.thumbnail.value_or(""),
        d.thumbnail.value_or(""), slot, static_cast<std::int32_t>(d.rarity),
        static_cast<std::int32_t>(d.cost), d.hpIncrement, d.attackIncrement, d.storyId > 0, d.instanceId,
        d.sellingPrice, d.assistEffects.value_or(std::vector<std::int32_t>{}));
}

// The under half: name, thumbnail, rarity and instance id of the set, nothing else.
std::shared_ptr<ClothesItem> underHalf(const data::CmddCostume& d)
{
    return std::make_shared<ClothesItem>(
        d.name.value_or(""), ClothesSku::TEXTURE_BASE_DIR + d.imgFileName2.value_or(""),
        d.thumbnail.value_or(""), d.thumbnail.value_or(""), ClothesItem::UNDER,
        static_cast<std::int32_t>(d.rarity), 0, 0, 0, false, d.instanceId, 0u);
}

} // namespace

ClothesSku::ClothesSku(std::string name, std::string path, std::string iconPath, std::string smallIconPath,
                       std::uint32_t category, std::int32_t rarity, std::int32_t cost, std::int32_t hp,
                       std::int32_t attack, bool hasStory, double instanceId, std::uint32_t sellingPrice,
                       std::vector<std::int32_t> assistEffects)
    : name(std::move(name)), path(std::move(path)), iconPath(std::move(iconPath)),
      smallIconPath(std::move(smallIconPath)), category(category), rarity(rarity), cost(cost), hp(hp),
      attack(attack), hasStory(hasStory), instanceId(instanceId), sellingPrice(sellingPrice),
      assistEffects(std::move(assistEffects))
{
}

std::shared_ptr<ClothesSku> ClothesSku::fromCmddCostume(const data::CmddCostume& d)
{
    if (d.position == ClothesService::POSITION_UP_UNDER_PAIR) {
        auto [up, under] = fromCmddCostumeHalves(d);
        auto set = std::make_shared<ClothesItemSet>(
            d.name.value_or(""), TEXTURE_BASE_DIR + d.imgFileName1.value_or(""), d.thumbnail.value_or(""),
            d.thumbnail.value_or(""), ClothesItem::SET, static_cast<std::int32_t>(d.rarity),
            static_cast<std::int32_t>(d.cost), d.hpIncrement, d.attackIncrement, d.storyId > 0, d.instanceId,
            d.sellingPrice, std::vector{std::move(up), std::move(under)},
            d.assistEffects.value_or(std::vector<std::int32_t>{}));
        set->isFavorite = d.isLocked;
        set->isInUse = d.isWorn;
        return set;
    }
    auto item = fromCmddCostumePiece(d);
    item->isFavorite = d.isLocked;
    item->isInUse = d.isWorn;
    return item;
}

std::shared_ptr<ClothesItem> ClothesSku::fromCmddCostumePiece(const data::CmddCostume& d)
{
    return piece(d, static_cast<std::uint32_t>(ClothesService::costumePosition2CategoryId(d.position)),
                 d.imgFileName1);
}

std::pair<std::shared_ptr<ClothesItem>, std::shared_ptr<ClothesItem>>
ClothesSku::fromCmddCostumeHalves(const data::CmddCostume& d)
{
    return {piece(d, ClothesItem::UP, d.imgFileName1), underHalf(d)};
}

std::string ClothesSku::getFullPath() const
{
    if (path.empty()) {
        throw engine::Error("path is null or empty");
    }
    return path + SUFFIX;
}

std::string ClothesSku::getFullFile() const
{
    std::string relative = getFullPath();
    relative.erase(0, relative.find_first_not_of('/'));
    return utils::AssetUtil::resolveOutsideName(relative);
}

} // namespace vesk::model
