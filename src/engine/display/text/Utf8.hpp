#pragma once
// UTF-8 to code points and back. Malformed input never fails: each bad sequence becomes U+FFFD.

#include <string>
#include <string_view>

namespace vesk::engine {

inline constexpr char32_t kReplacementChar = U'\uFFFD';

// Decodes UTF-8; overlong forms, surrogates, values past U+10FFFF and cut sequences give U+FFFD.
[[nodiscard]] std::u32string decodeUtf8(std::string_view text);
[[nodiscard]] std::string encodeUtf8(std::u32string_view text);
void appendUtf8(std::string& out, char32_t cp);

} // namespace vesk::engine
