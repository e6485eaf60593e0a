/*
 * Keeps the eight slots of an outfit, indexed by the category of the piece in them, and answers
 * questions about them. Outfits are built by starting empty and filling slots, or changed through
 * update and takeOffAll, which also drop the cached effect names. Pieces are shared pointers, so a
 * change to a piece shows in every outfit and list holding it.
 */
#include "vesk/model/data/CharClothes.hpp"

#include "vesk/model/ClothesService.hpp"
#include "vesk/model/data/ClothesItemSet.hpp"

#include "vesk/data/Messages.hpp"

#include "engine/app/ArgumentError.hpp"

#include <algorithm>

namespace vesk::model {

CharClothes::CharClothes(std::optional<Slots> list)
{
    if (!list) {
        clothesList.resize(LIST_LENGTH);
        return;
    }
    if (list->size() != LIST_LENGTH) {
        throw engine::ArgumentError("clothesList length is mismatch: " + std::to_string(list->size()));
    }
    clothesList = std::move(*list);
}

std::shared_ptr<CharClothes> CharClothes::empty()
{
    return std::make_shared<CharClothes>();
}

std::shared_ptr<CharClothes>
CharClothes::withHash(const std::vector<std::pair<std::string, std::shared_ptr<ClothesItem>>>& hash)
{
    auto clothes = empty();
    // With a repeated name the last non-null piece wins.
    for (const auto& [key, item] : hash) {
        const int slot = ClothesService::categoryName2Id(key);
        if (slot >= 0 && item) {
            clothes->clothesList[static_cast<std::size_t>(slot)] = item;
        }
    }
    return clothes;
}

std::shared_ptr<CharClothes> CharClothes::fromCostumeList(const CostumeList& costumeList)
{
    auto clothes = empty();
    if (!costumeList) {
        return clothes;
    }
    for (const auto& record : *costumeList) {
        if (!record) {
            continue;
        }
        if (record->position == ClothesService::POSITION_UP_UNDER_PAIR) {
            // One record fills two slots here, and both are overwritten even if earlier records
            // filled them.
            auto [up, under] = ClothesSku::fromCmddCostumeHalves(*record);
            clothes->clothesList[ClothesItem::UP] = std::move(up);
            clothes->clothesList[ClothesItem::UNDER] = std::move(under);
        } else {
            auto item = ClothesSku::fromCmddCostumePiece(*record);
            // std::move is only a cast, so the category is still read from item before the
            // assignment empties it.
            clothes->clothesList[item->category] = std::move(item);
        }
    }
    return clothes;
}

bool CharClothes::hasItem(std::uint32_t category) const
{
    return getItem(category) != nullptr;
}

std::shared_ptr<ClothesItem> CharClothes::getItem(std::uint32_t category) const
{
    // The bound makes the set category 10 answer null instead of reading past the eight slots.
    return category < clothesList.size() ? clothesList[category] : nullptr;
}

std::int32_t CharClothes::totalCost() const
{
    std::int32_t total = 0;
    for (const auto& item : clothesList) {
        if (item) {
            // A worn set counts once, because its under half is built with cost 0: a set of cost
            // 12 adds 12 + 0.
            total += item->cost;
        }
    }
    return total;
}

bool CharClothes::containsInstanceId(double targetId) const
{
    return std::any_of(clothesList.begin(), clothesList.end(),
                       [targetId](const auto& item) { return item && item->instanceId == targetId; });
}

const std::vector<std::string>& CharClothes::effects() const
{
    if (!effects_) {
        effects_ = ClothesService::convertSpecialEffect2textureName(clothesList);
    }
    return *effects_;
}

void CharClothes::update(const std::shared_ptr<ClothesSku>& item)
{
    if (!item) {
        return;
    }
    // The unchecked cast below rests on ClothesItemSet being the class that answers true. No
    // partner needs taking off here, since a set's two halves replace both slots a former set
    // could fill.
    if (item->isSetItem()) {
        for (const auto& half : static_cast<const ClothesItemSet&>(*item).items) {
            if (half && half->category < clothesList.size()) {
                clothesList[half->category] = half;
            }
        }
    } else if (item->category < clothesList.size()) {
        const auto& replaced = clothesList[item->category];
        if (replaced) {
            // The id is read before any slot changes. Example: a set with id 7 fills slots 0 and
            // 1, and an up piece with id 9 comes in; slot 1 also holds id 7 and is emptied, then
            // slot 0 takes the new piece.
            const double id = replaced->instanceId;
            for (std::size_t slot = 0; slot < clothesList.size(); ++slot) {
                if (slot != item->category && clothesList[slot] && clothesList[slot]->instanceId == id) {
                    clothesList[slot] = nullptr;
                }
            }
        }
        clothesList[item->category] = std::static_pointer_cast<ClothesItem>(item);
    }
    effects_.reset();
}

void CharClothes::takeOffAll()
{
    for (const std::uint32_t category : ClothesItem::ALL_CATEGORIES) {
        // ALL_CATEGORIES ends with the set category 10, which is no slot. The size check covers a
        // list shortened from outside, as clothesList is public.
        if (category == ClothesItem::SET || category >= clothesList.size()) {
            continue;
        }
        if (auto& item = clothesList[category]) {
            // The mark must be cleared before the pointer is dropped; as the piece is shared,
            // clones of this outfit see the change too.
            item->isInUse = false;
            item = nullptr;
        }
    }
    effects_.reset();
}

std::shared_ptr<CharClothes> CharClothes::clone() const
{
    auto copy = empty();
    // Copies the pointers, not the pieces; the copy starts without cached effects and builds its
    // own.
    copy->clothesList = clothesList;
    return copy;
}

bool CharClothes::isEmpty() const
{
    return std::all_of(clothesList.begin(), clothesList.end(), [](const auto& item) { return !item; });
}

} // namespace vesk::model
