/*
 * Builds the record that ties two halves together, either from given values or from a costume
 * record. The halves are stored as passed, without a check of their number or categories;
 * CharClothes::update later places each by its own category and skips null ones.
 */
#include "vesk/model/data/ClothesItemSet.hpp"

#include "vesk/data/Messages.hpp"

namespace vesk::model {

ClothesItemSet::ClothesItemSet(std::string name, std::string path, std::string iconPath,
                               std::string smallIconPath, std::uint32_t category, std::int32_t rarity,
                               std::int32_t cost, std::int32_t hp, std::int32_t attack, bool hasStory,
                               double instanceId, std::uint32_t sellingPrice,
                               std::vector<std::shared_ptr<ClothesItem>> items,
                               std::vector<std::int32_t> assistEffects)
    : ClothesSku(std::move(name), std::move(path), std::move(iconPath), std::move(smallIconPath), category,
                 rarity, cost, hp, attack, hasStory, instanceId, sellingPrice, std::move(assistEffects)),
      items(std::move(items))
{
}

// The set shows the first picture and carries the full values, the same ones its up half has.
ClothesItemSet::ClothesItemSet(const data::CmddCostume& d, std::vector<std::shared_ptr<ClothesItem>> items)
    : ClothesSku(d, ClothesItem::SET, d.imgFileName1, true), items(std::move(items))
{
}

} // namespace vesk::model
