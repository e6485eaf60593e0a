/*
 * Compares a text with a declared name by length and then character by character, folding only the
 * ASCII letters A to Z; under TextCase::Lower the text is taken as given, so an upper-case letter
 * in it fails.
 */
#include "vesk/sspjplayer/data/EnumValue.hpp"

namespace vesk::sspjplayer {

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool matchesName(std::string_view name, std::string_view text, TextCase rule)
{
    if (name.size() != text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char wanted = lower(name[i]);
        const char given = rule == TextCase::Any ? lower(text[i]) : text[i];
        if (wanted != given) {
            return false;
        }
    }
    return true;
}

} // namespace vesk::sspjplayer
