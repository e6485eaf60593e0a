/*
 * Copies an assist record from the wire into a model object and derives the icon names of its
 * outfit on demand. The outfit pointer is never null, as the default member, the record conversion
 * and the setter each supply one, and effects() dereferences it unchecked.
 */
#include "vesk/model/data/AssistInfo.hpp"

#include "vesk/model/ClothesService.hpp"

#include "vesk/data/Messages.hpp"

namespace vesk::model {
namespace {

// The wire's unsigned values wrap into signed 32 bits.
std::int32_t toInt(std::uint32_t value)
{
    // Reinterprets the bits: 4294967295 becomes -1.
    return static_cast<std::int32_t>(value);
}

} // namespace

std::shared_ptr<AssistInfo> AssistInfo::fromCmddAssist(const data::CmddAssist& c)
{
    auto info = std::make_shared<AssistInfo>();
    info->playerId = c.playerId;
    info->level = toInt(c.level);
    info->rank = toInt(c.playerRank);
    info->name = c.name.value_or("");
    info->isFriend = c.isFriend;
    info->friendPoint = toInt(c.acquiringFriendPt);
    info->hp = toInt(c.hp);
    info->attack = toInt(c.atk);
    info->message = c.profileMessage.value_or("");
    info->charId = toInt(c.characterId);
    info->clothes_ = CharClothes::fromCostumeList(c.costumeList);
    return info;
}

void AssistInfo::setClothes(std::shared_ptr<CharClothes> clothes)
{
    clothes_ = clothes ? std::move(clothes) : CharClothes::empty();
    // References handed out earlier by effects() end here, so callers must fetch the list again.
    effects_.reset();
}

const std::vector<std::string>& AssistInfo::effects() const
{
    if (!effects_) {
        effects_ = ClothesService::convertSpecialEffect2textureName(clothes_->clothesList);
    }
    return *effects_;
}

} // namespace vesk::model
