#pragma once
// Static tables and helpers of clothing: slot names, costume positions to slots, assist effects to
// icon names, thumbnail files, and the fixed outfit of character 6 as an enemy avatar.

#include "vesk/model/data/CharClothes.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk::model {

class ClothesService {
public:
    ClothesService() = delete;

    // The costume position of a two-piece set record.
    static constexpr std::uint32_t POSITION_UP_UNDER_PAIR = 9;

    // The slot of "up", "under", "head", "face", "glasses", "pierce", "mouth" or "arm"; -1 otherwise.
    [[nodiscard]] static int categoryName2Id(const std::string& name);
    // Positions 1 to 8 give slots 0 to 7; any other raises "Unknown CostumePosition: " and the value.
    [[nodiscard]] static int costumePosition2CategoryId(std::uint32_t position);
    // "common/image/clothes/thumbnail_cl/" + iconPath + ".rqz" in the resource directory; a
    // refused name gives the file that never exists.
    [[nodiscard]] static std::string getIconFile(const ClothesSku& c);
    // The icon names of every effect of every piece, slots in order, empty slots skipped.
    [[nodiscard]] static std::vector<std::string>
    convertSpecialEffect2textureName(const CharClothes::Slots& slots);
    // Raises "Unknown SpecialEffect: " and the value outside 1 to 5.
    [[nodiscard]] static std::string enumSpecialEffect2textureName(std::int32_t value);
    // A new outfit of character 6: a striped jacket and slim jeans, each with a random instance id 0 to 9999.
    [[nodiscard]] static std::shared_ptr<CharClothes> getMerithCostume();
};

} // namespace vesk::model
