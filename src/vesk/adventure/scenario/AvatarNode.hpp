#pragma once
// An avatar declaration: a character dressed in the clothes the scenario names, put on stage by
// "enterAvatar". Each clothes value is a picture path below "/common/image/clothes/" without
// its suffix; "" leaves the slot bare.

#include "vesk/adventure/scenario/ResourceNode.hpp"

#include <cstdint>
#include <memory>

namespace vesk::model {
class CharClothes;
} // namespace vesk::model

namespace vesk::adventure::scenario {

class AvatarNode final : public ResourceNode {
public:
    explicit AvatarNode(std::string id) : ResourceNode(Kind::Avatar, std::move(id), {}) {}

    // The eight slots, 0 up to 7 arm, each non-empty value as its piece.
    [[nodiscard]] std::shared_ptr<vesk::model::CharClothes> toCharClothes() const;

    std::int32_t charId = 0;
    std::string up;
    std::string under;
    std::string head;
    std::string face;
    std::string glasses;
    std::string pierce;
    std::string mouth;
    std::string arm;
};

} // namespace vesk::adventure::scenario
