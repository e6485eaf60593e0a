#pragma once
// Standard Base64 (RFC 4648 alphabet, padded) for byte members in JSON.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::content {

[[nodiscard]] std::string toBase64(std::span<const std::uint8_t> bytes);
// Nullopt for text that is not padded Base64.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text);

} // namespace vesk::content
