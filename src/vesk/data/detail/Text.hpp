#pragma once
// Text helpers of the rules: "{0}"-style filling and lengths in UTF-16 units.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vesk::data::detail {

// Replaces "{0}", "{1}", ... with the arguments; other braces stay as they are.
[[nodiscard]] std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args);
// The number of UTF-16 units of UTF-8 text (a 4-byte sequence counts 2).
[[nodiscard]] std::size_t utf16Length(std::string_view utf8);

} // namespace vesk::data::detail
