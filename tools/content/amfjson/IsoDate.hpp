#pragma once
// Dates as ISO 8601 UTC text with milliseconds: "2026-12-27T15:04:05.123Z".

#include <optional>
#include <string>
#include <string_view>

namespace vesk::content {

[[nodiscard]] std::string isoDateFromMs(double ms);
// Nullopt unless the text is YYYY-MM-DDTHH:MM:SS, an optional fraction, then Z.
[[nodiscard]] std::optional<double> msFromIsoDate(std::string_view text);

} // namespace vesk::content
