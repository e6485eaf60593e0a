/*
 * Each suffix carries its leading dot, so a file name is its base name with one appended.
 */
#pragma once
// File extensions of pictures.

#include <string_view>

namespace vesk {

struct AssetsExtension {
    AssetsExtension() = delete;

    static constexpr std::string_view DEFAULT = ".rqz";
    static constexpr std::string_view AD_IMAGE = ".jpg";
    static constexpr std::string_view CARD_IMAGE = ".jpg";
};

} // namespace vesk
