#pragma once
// A clothing piece for one of the eight outfit slots.

#include "vesk/model/data/ClothesSku.hpp"

#include <array>

namespace vesk::model {

class ClothesItem final : public ClothesSku {
public:
    static constexpr std::uint32_t UP = 0;
    static constexpr std::uint32_t UNDER = 1;
    static constexpr std::uint32_t HEAD = 2;
    static constexpr std::uint32_t FACE = 3;
    static constexpr std::uint32_t GLASSES = 4;
    static constexpr std::uint32_t PIERCE = 5;
    static constexpr std::uint32_t MOUTH = 6;
    static constexpr std::uint32_t ARM = 7;
    // The category of a set record, not a slot.
    static constexpr std::uint32_t SET = 10;
    static constexpr std::array<std::uint32_t, 9> ALL_CATEGORIES{UP,     UNDER, HEAD, FACE, GLASSES,
                                                                 PIERCE, MOUTH, ARM,  SET};
    // The thumbnail of pieces built from bare picture paths.
    static constexpr const char* DEFAULT_THUMBNAIL = "cl_001_s";

    using ClothesSku::ClothesSku;

    // A plain piece from a picture path of a scenario: named after the text past the last "/",
    // instance id -1 and the largest selling price.
    [[nodiscard]] static std::shared_ptr<ClothesItem> fromImagePath(std::uint32_t categoryId,
                                                                    const std::string& imagePath);

    [[nodiscard]] bool isSetItem() const override { return false; }
};

} // namespace vesk::model
