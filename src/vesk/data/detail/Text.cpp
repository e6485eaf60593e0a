/*
 * Fills numbered placeholders and measures UTF-8 text in UTF-16 units, each in one pass over the
 * bytes.
 */
#include "vesk/data/detail/Text.hpp"

namespace vesk::data::detail {

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Only one digit is read, so {12} stays as text, as does an index beyond the arguments.
        // Inserted text isn't scanned again.
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
            pattern[i + 1] <= '9' && static_cast<std::size_t>(pattern[i + 1] - '0') < args.size()) {
            text += *(args.begin() + (pattern[i + 1] - '0'));
            i += 2;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

std::size_t utf16Length(std::string_view utf8)
{
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        // Continuation bytes add nothing: C3 A9 counts 1 and F0 9F 98 80 counts 2.
        if ((b & 0xC0) != 0x80) {
            units += b >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

} // namespace vesk::data::detail
