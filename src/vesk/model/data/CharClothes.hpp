#pragma once
// An outfit of eight slots holding pieces (never a set record), with the rules for putting
// clothes on and taking them off. `clone` shares the pieces. The effect list is cached on first
// read and dropped by update and takeOffAll, not by direct writes into clothesList.

#include "vesk/model/data/ClothesItem.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::data {
class CmddCostume;
} // namespace vesk::data

namespace vesk::model {

class CharClothes {
public:
    static constexpr std::size_t LIST_LENGTH = 8;
    using Slots = std::vector<std::shared_ptr<ClothesItem>>;
    using CostumeList = std::optional<std::vector<std::shared_ptr<data::CmddCostume>>>;

    // No list gives 8 empty slots; a list of another length raises
    // "clothesList length is mismatch: " and the length.
    explicit CharClothes(std::optional<Slots> clothesList = std::nullopt);

    [[nodiscard]] static std::shared_ptr<CharClothes> empty();
    // Each slot name ("up", "under", ...) of the map takes its piece; other keys and null pieces are ignored.
    [[nodiscard]] static std::shared_ptr<CharClothes>
    withHash(const std::vector<std::pair<std::string, std::shared_ptr<ClothesItem>>>& hash);
    // Costume records placed straight into their slots in list order (a later one overwrites),
    // set records as their two halves, without the take-off rule; no list gives an empty outfit.
    [[nodiscard]] static std::shared_ptr<CharClothes> fromCostumeList(const CostumeList& costumeList);

    [[nodiscard]] bool hasItem(std::uint32_t category) const;
    // Null for an empty slot or a number past the slots.
    [[nodiscard]] std::shared_ptr<ClothesItem> getItem(std::uint32_t category) const;
    [[nodiscard]] std::shared_ptr<ClothesItem> up() const { return getItem(ClothesItem::UP); }
    [[nodiscard]] std::shared_ptr<ClothesItem> under() const { return getItem(ClothesItem::UNDER); }
    [[nodiscard]] std::shared_ptr<ClothesItem> head() const { return getItem(ClothesItem::HEAD); }
    [[nodiscard]] std::shared_ptr<ClothesItem> face() const { return getItem(ClothesItem::FACE); }
    [[nodiscard]] std::shared_ptr<ClothesItem> glasses() const { return getItem(ClothesItem::GLASSES); }
    [[nodiscard]] std::shared_ptr<ClothesItem> pierce() const { return getItem(ClothesItem::PIERCE); }
    [[nodiscard]] std::shared_ptr<ClothesItem> mouth() const { return getItem(ClothesItem::MOUTH); }
    [[nodiscard]] std::shared_ptr<ClothesItem> arm() const { return getItem(ClothesItem::ARM); }

    [[nodiscard]] std::int32_t totalCost() const;
    [[nodiscard]] bool containsInstanceId(double targetId) const;
    // The assist-effect icon names of the slots; raises "Unknown SpecialEffect: " for an unknown effect.
    [[nodiscard]] const std::vector<std::string>& effects() const;

    // A set fills slots 0 and 1 with its halves. A piece first empties every other slot holding
    // the instance id of the piece it replaces (the other half of a set), then takes its slot.
    void update(const std::shared_ptr<ClothesSku>& item);
    // Empties every slot and clears isInUse of the pieces taken off.
    void takeOffAll();
    [[nodiscard]] std::shared_ptr<CharClothes> clone() const;

    [[nodiscard]] bool isEmpty() const;
    [[nodiscard]] bool nonEmpty() const { return !isEmpty(); }

    Slots clothesList;

private:
    mutable std::optional<std::vector<std::string>> effects_;
};

} // namespace vesk::model
