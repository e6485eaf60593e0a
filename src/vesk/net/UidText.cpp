/*
 * Converts between the 16 id bytes and their hyphenated text. Both directions share one digit
 * table, in which a digit's index is its value, so what format() writes parse() reads back
 * unchanged.
 */
#include "vesk/net/UidText.hpp"

#include <array>

namespace vesk::net {
namespace {

// Positions in the text with earlier hyphens counted: the second is 8 digits + 1 hyphen + 4 digits
// = 13.
constexpr std::array<std::size_t, 4> HYPHENS = {8, 13, 18, 23};
constexpr std::string_view DIGITS = "0123456789ABCDEF";

bool isHyphenPosition(std::size_t position)
{
    for (const auto hyphen : HYPHENS) {
        if (position == hyphen) {
            return true;
        }
    }
    return false;
}

// Gives -1 for a character outside the table, lower-case letters included; callers must fold the
// case first.
int digitValue(char c)
{
    const auto found = DIGITS.find(c);
    return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

} // namespace

std::string UidText::format(const native::ws::Uiid& uiid)
{
    std::string text;
    text.reserve(LENGTH);
    for (std::size_t i = 0; i < uiid.size(); ++i) {
        // These are byte indices, two digits each: the hyphen before byte 4 follows the 8th digit.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(DIGITS[uiid[i] >> 4]);
        text.push_back(DIGITS[uiid[i] & 0x0F]);
    }
    return text;
}

std::optional<native::ws::Uiid> UidText::parse(std::string_view text)
{
    // The exact length leaves 32 digit positions beside the 4 hyphens, so the loop below fills 16
    // bytes and cannot write past the array.
    if (text.size() != LENGTH) {
        return std::nullopt;
    }
    native::ws::Uiid uiid{};
    std::size_t byte = 0;
    int high = -1;
    for (std::size_t position = 0; position < text.size(); ++position) {
        if (isHyphenPosition(position)) {
            if (text[position] != '-') {
                return std::nullopt;
            }
            continue;
        }
        const int value = digitValue(text[position]);
        if (value < 0) {
            return std::nullopt;
        }
        // A value of -1 in high means that the next digit starts a byte. For "3F", 3 is held, then
        // 3 << 4 | 15 stores 63.
        if (high < 0) {
            high = value;
        } else {
            uiid[byte++] = static_cast<std::uint8_t>(high << 4 | value);
            high = -1;
        }
    }
    return uiid;
}

} // namespace vesk::net
