#pragma once
// How the devserver judges a sign-up: names as typed (valid UTF-8, a length in UTF-16 units, no
// control characters) and the words it refuses to register.

#include <cstddef>
#include <string_view>

namespace vesk::devserver {

// Valid UTF-8 of 1 to `most` UTF-16 units with no control character (C0, DEL, C1).
[[nodiscard]] bool isAcceptableName(std::string_view utf8, std::size_t most);
// The length in UTF-16 units; npos when the text is not valid UTF-8.
[[nodiscard]] std::size_t utf16Units(std::string_view utf8);
// A word of the forbidden list appears in the text, ignoring ASCII case and with full-width
// ASCII forms read as ASCII.
[[nodiscard]] bool containsForbiddenWord(std::string_view utf8);

} // namespace vesk::devserver
