#pragma once
// Another player's character offered as assist for a quest, with its outfit and the icon names
// of the outfit's assist effects. The effect list is built on first read and dropped whenever
// `clothes` is assigned, not by direct writes into the outfit's slots.

#include "vesk/model/data/CharClothes.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::data {
class CmddAssist;
} // namespace vesk::data

namespace vesk::model {

class AssistInfo {
public:
    AssistInfo() = default;

    // The outfit through CharClothes::fromCostumeList.
    [[nodiscard]] static std::shared_ptr<AssistInfo> fromCmddAssist(const data::CmddAssist& c);

    [[nodiscard]] const std::shared_ptr<CharClothes>& clothes() const { return clothes_; }
    // Null stores a new empty outfit; any assignment drops the effect list.
    void setClothes(std::shared_ptr<CharClothes> clothes);
    // Raises "Unknown SpecialEffect: " for an unknown effect.
    [[nodiscard]] const std::vector<std::string>& effects() const;

    double playerId = 0;
    std::int32_t level = 0;
    std::int32_t rank = 0;
    std::string name;
    // When false, the result screens offer a friend request.
    bool isFriend = false;
    // Friend points gained by taking this assist.
    std::int32_t friendPoint = 0;
    std::int32_t hp = 0;
    std::int32_t attack = 0;
    std::string message;
    std::int32_t charId = 0;

private:
    std::shared_ptr<CharClothes> clothes_ = CharClothes::empty();
    mutable std::optional<std::vector<std::string>> effects_;
};

} // namespace vesk::model
