#pragma once
// The attribute and name rules that the quest's map files share.

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <string_view>

namespace vesk::quest::detail {

// 0 unless the whole text is a decimal int32 with at most one sign ("+" allowed).
inline int intAttribute(const pugi::xml_node& node, const char* name)
{
    const char* text = node.attribute(name).value();
    const char* end = text + std::strlen(text);
    const char* digits = *text == '+' ? text + 1 : text;
    if (digits == end || (digits != text && (*digits == '-' || *digits == '+'))) {
        return 0;
    }
    int value = 0;
    const auto [stop, error] = std::from_chars(digits, end, value);
    return error == std::errc() && stop == end ? value : 0;
}

// An element's name without its namespace prefix.
inline std::string_view localName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
}

} // namespace vesk::quest::detail
