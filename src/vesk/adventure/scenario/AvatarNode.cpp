/*
 * Turns the clothes paths of an avatar declaration into a list of pieces indexed by slot number.
 */
#include "vesk/adventure/scenario/AvatarNode.hpp"

#include "vesk/model/data/CharClothes.hpp"
#include "vesk/model/data/ClothesItem.hpp"

#include <array>

namespace vesk::adventure::scenario {

std::shared_ptr<model::CharClothes> AvatarNode::toCharClothes() const
{
    // The position is the slot number, up being 0 and arm 7, so a new order here would put pieces
    // in the wrong slots.
    const std::array<const std::string*, model::CharClothes::LIST_LENGTH> paths{
        &up, &under, &head, &face, &glasses, &pierce, &mouth, &arm};
    model::CharClothes::Slots slots(model::CharClothes::LIST_LENGTH);
    for (std::uint32_t slot = 0; slot < paths.size(); ++slot) {
        if (!paths[slot]->empty()) {
            slots[slot] = model::ClothesItem::fromImagePath(slot, *paths[slot]);
        }
    }
    return std::make_shared<model::CharClothes>(std::move(slots));
}

} // namespace vesk::adventure::scenario
