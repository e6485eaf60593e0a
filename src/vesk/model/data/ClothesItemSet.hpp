#pragma once
// A two-piece set filling the "up" and "under" slots together; `items` holds the up half, then
// the under half. Only the set record carries isFavorite and isInUse; the halves keep false.

#include "vesk/model/data/ClothesItem.hpp"

namespace vesk::model {

class ClothesItemSet final : public ClothesSku {
public:
    ClothesItemSet(std::string name, std::string path, std::string iconPath, std::string smallIconPath,
                   std::uint32_t category, std::int32_t rarity, std::int32_t cost, std::int32_t hp,
                   std::int32_t attack, bool hasStory, double instanceId, std::uint32_t sellingPrice,
                   std::vector<std::shared_ptr<ClothesItem>> items,
                   std::vector<std::int32_t> assistEffects = {});
    // The set of a costume record with its two halves.
    ClothesItemSet(const data::CmddCostume& d, std::vector<std::shared_ptr<ClothesItem>> items);

    [[nodiscard]] bool isSetItem() const override { return true; }

    std::vector<std::shared_ptr<ClothesItem>> items;
};

} // namespace vesk::model
