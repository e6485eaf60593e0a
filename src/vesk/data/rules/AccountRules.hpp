#pragma once
// Rules of the account and player messages: UID text, platform id, sign-up bounds, reply texts,
// the header's rank and stamina meters and the stamina reload delay.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::data {

using Uid = std::array<std::uint8_t, 16>;

// 32 upper-case hexadecimal digits, hyphens after the 8th, 12th, 16th and 20th.
[[nodiscard]] std::string uidText(const Uid& bytes);
// The 16 bytes of UID text (either case); nullopt when it is not in that form.
[[nodiscard]] std::optional<Uid> uidBytes(std::string_view text);

// A sign-up date as the login record writes it: ISO 8601 in UTC with milliseconds, for example
// "2026-01-01T00:00:00.123Z", from milliseconds since the Unix epoch.
[[nodiscard]] std::string signUpDateText(std::int64_t unixMs);

// `platform` of the account requests: 0 on iOS, 1 otherwise.
[[nodiscard]] std::uint32_t platformId(bool isIos);

// Sign-up bounds, lengths in UTF-16 units: given name 1 to 5, nickname 1 to 8.
[[nodiscard]] bool isValidGivenName(std::string_view name);
[[nodiscard]] bool isValidNickname(std::string_view nickname);
// Days of a month 1 to 12 (29 for February); 0 for any other month.
[[nodiscard]] int daysInMonth(std::int64_t month);
[[nodiscard]] bool isValidBirthday(std::int64_t month, std::int64_t day);

// The text after a register reply; nullopt on success.
[[nodiscard]] std::optional<std::string_view> registerReplyText(std::uint32_t status);
// The text after a game start of the sign-up flow; nullopt on success.
[[nodiscard]] std::optional<std::string_view> gameStartReplyText(std::uint32_t status);
// A typed transfer code is sent only when it is not empty and at most 13 characters.
[[nodiscard]] bool isSendableTransferCode(std::string_view code);
[[nodiscard]] std::string_view transferReplyText(std::uint32_t status);
// The maintenance message, or "メンテナンス中です。" when it is empty or absent.
[[nodiscard]] std::string_view maintenanceText(const std::optional<std::string>& message);

// (exp - expAtCurrent) / (expAtNext - expAtCurrent) clamped to 0..1; full when expAtNext is 0.
[[nodiscard]] double rankMeter(std::uint32_t exp, std::uint32_t expAtCurrent, std::uint32_t expAtNext);
// stamina / maxStamina clamped to 0..1.
[[nodiscard]] double staminaRatio(std::uint32_t stamina, std::uint32_t maxStamina);
// Milliseconds until the next recovery step (5 minutes), after which the status is reloaded;
// nullopt when timeToRecover is 0 or less (no countdown).
[[nodiscard]] std::optional<double> staminaReloadDelay(double timeToRecover);

} // namespace vesk::data
