#pragma once
// Text-to-value helpers of the animation file readers: numbers from the leading part of a text,
// fields split at every single white-space character, hexadecimal colours and element texts.

#include "vesk/sspjplayer/data/Geometry.hpp"

#include <pugixml.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace vesk::sspjplayer {

class LoaderUtil {
public:
    LoaderUtil() = delete;

    // The decimal number at the start of the text (after leading white space), or NaN.
    [[nodiscard]] static double parseNumber(std::string_view text);
    // The decimal integer at the start of the text as a number, or NaN.
    [[nodiscard]] static double parseIntNumber(std::string_view text);
    // An integer field: the leading decimal integer, 0 without one, saturated to the int range.
    [[nodiscard]] static int parseInt(std::string_view text);
    // The text split at every single white-space character: two in a row give an empty field.
    [[nodiscard]] static std::vector<std::string_view> split(std::string_view text);
    // The text split at every single white-space character, each field read as a number; so two
    // blanks in a row give an empty field, which reads NaN.
    [[nodiscard]] static std::vector<double> parseVector(std::string_view text);
    // The first two fields of parseVector; a missing field is NaN.
    [[nodiscard]] static Vec2 parsePoint(std::string_view text);
    // The leading hexadecimal digits as a 32-bit value (higher digits drop off); 0 without any.
    [[nodiscard]] static std::uint32_t parseArgb2Color(std::string_view text);

    // The text of the first child element of that name; empty when there is none.
    [[nodiscard]] static std::string_view childText(const pugi::xml_node& node, const char* name);
    // "1" is true; any other text, or no such child, is false.
    [[nodiscard]] static bool childBool(const pugi::xml_node& node, const char* name);
};

} // namespace vesk::sspjplayer
