/*
 * Turns the server's character records into the player's own characters. The list conversion goes
 * through the single one, which makes the character with an empty outfit and then dresses it from
 * the costume list. Absent costume data costs the outfit, not the character.
 */
#include "vesk/model/data/FormationChar.hpp"

#include "vesk/data/Messages.hpp"

namespace vesk::model {

FormationChar::FormationChar(std::uint32_t charId, std::uint32_t level, std::uint32_t hp,
                             std::uint32_t attack, std::uint32_t exp)
    : charId(charId), level(level), hp(hp), attack(attack), exp(exp)
{
}

std::shared_ptr<FormationChar> FormationChar::fromCharacterDisp(const data::CmddCharacterDisp& d)
{
    auto character = std::make_shared<FormationChar>(d.charaterId, d.level, d.hp, d.atk, d.exp);
    if (d.costume && d.costume->costumeList) {
        for (const auto& record : *d.costume->costumeList) {
            // Null costumes are skipped; the others change the new character's outfit in place.
            if (record) {
                character->clothes_->update(ClothesSku::fromCmddCostume(*record));
            }
        }
    }
    return character;
}

FormationChar::List FormationChar::fromCharacterDispList(
    const std::optional<std::vector<std::shared_ptr<data::CmddCharacterDisp>>>& src)
{
    List list;
    if (src) {
        for (const auto& d : *src) {
            if (d) {
                list.push_back(fromCharacterDisp(*d));
            }
        }
    }
    return list;
}

void FormationChar::setClothes(std::shared_ptr<CharClothes> clothes)
{
    // Null is replaced here, which spares callers of clothes() a null check.
    clothes_ = clothes ? std::move(clothes) : CharClothes::empty();
}

} // namespace vesk::model
