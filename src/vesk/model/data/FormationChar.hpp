#pragma once
// One of the player's own characters with its level, stats and outfit. Shared by reference: the
// hub's cached formation hands out new lists over the same objects, so the closet's changes to a
// record in its own list change the hub's cached record too.

#include "vesk/model/data/CharClothes.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::data {
class CmddCharacterDisp;
} // namespace vesk::data

namespace vesk::model {

class FormationChar {
public:
    using List = std::vector<std::shared_ptr<FormationChar>>;

    FormationChar(std::uint32_t charId, std::uint32_t level, std::uint32_t hp, std::uint32_t attack,
                  std::uint32_t exp);

    // The wearing record's costumes are put on with CharClothes::update in list order; a missing
    // wearing record or costume list leaves the outfit empty.
    [[nodiscard]] static std::shared_ptr<FormationChar> fromCharacterDisp(const data::CmddCharacterDisp& d);
    // One record per non-null element, in order; no list gives an empty list.
    [[nodiscard]] static List
    fromCharacterDispList(const std::optional<std::vector<std::shared_ptr<data::CmddCharacterDisp>>>& src);

    // Never null.
    [[nodiscard]] const std::shared_ptr<CharClothes>& clothes() const { return clothes_; }
    // Null stores a new empty outfit.
    void setClothes(std::shared_ptr<CharClothes> clothes);

    std::uint32_t charId;
    std::uint32_t level;
    // As the server reports them; the client never adds the clothes' increments itself.
    std::uint32_t hp;
    std::uint32_t attack;
    std::uint32_t exp;

private:
    std::shared_ptr<CharClothes> clothes_ = CharClothes::empty();
};

} // namespace vesk::model
