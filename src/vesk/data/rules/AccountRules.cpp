/*
 * Turns account and player values into text, validity answers and meter fractions, using free
 * functions that keep no state between calls. uidText and uidBytes are inverses over one
 * 36-character layout, so a change to the hyphen places in one must be matched in the other. The
 * name and transfer code checks share one length test, and the birthday check rests on the month
 * lengths. Both meters guard their divisor first and then clamp.
 */
#include "vesk/data/rules/AccountRules.hpp"

#include "vesk/data/detail/Text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace vesk::data {
namespace {

constexpr std::string_view HEX = "0123456789ABCDEF";
constexpr double RECOVERY_STEP_MS = 300000;

// Indexes count the hyphens already passed: digits 8, 12, 16 and 20 are followed by hyphens at 8,
// 12 + 1, 16 + 2 and 20 + 3.
bool isHyphenPosition(std::size_t i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Limits are in UTF-16 units, not bytes, so a character that takes several bytes does not use up
// the limit faster. Empty text fails.
bool lengthWithin(std::string_view text, std::size_t most)
{
    const std::size_t length = detail::utf16Length(text);
    return length >= 1 && length <= most;
}

} // namespace

std::string uidText(const Uid& bytes)
{
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The index counts bytes of two digits, so a hyphen before byte 4 falls after digit 8.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += HEX[bytes[i] >> 4];
        text += HEX[bytes[i] & 0x0F];
    }
    return text;
}

std::optional<Uid> uidBytes(std::string_view text)
{
    if (text.size() != 36) {
        return std::nullopt;
    }
    Uid bytes{};
    std::size_t digit = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0) {
            return std::nullopt;
        }
        // The even digit is the high half: "A7" first stores 0xA0, then ORs in 7 to give 0xA7. The
        // fixed length less four hyphens leaves 32 digits, so the index ends at 15.
        bytes[digit / 2] =
            static_cast<std::uint8_t>(bytes[digit / 2] | (digit % 2 == 0 ? value << 4 : value));
        ++digit;
    }
    return bytes;
}

std::string signUpDateText(std::int64_t unixMs)
{
    // Rounds down for times before 1970, where plain division would round towards zero and leave
    // negative milliseconds. For -1 this gives second -1 and rest 999, printed as
    // 1969-12-31T23:59:59.999Z.
    const auto seconds = static_cast<std::time_t>(unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000);
    const auto rest = static_cast<int>(unixMs - static_cast<std::int64_t>(seconds) * 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, rest);
    return text;
}

std::uint32_t platformId(bool isIos)
{
    return isIos ? 0 : 1;
}

bool isValidGivenName(std::string_view name)
{
    return lengthWithin(name, 5);
}

bool isValidNickname(std::string_view nickname)
{
    return lengthWithin(nickname, 8);
}

int daysInMonth(std::int64_t month)
{
    switch (month) {
    case 2:
        return 29;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return month >= 1 && month <= 12 ? 31 : 0;
    }
}

bool isValidBirthday(std::int64_t month, std::int64_t day)
{
    // An unknown month has 0 days, so no day passes. With no year given, 29 February is accepted.
    return day >= 1 && day <= daysInMonth(month);
}

std::optional<std::string_view> registerReplyText(std::uint32_t status)
{
    if (status == 0) {
        return std::nullopt;
    }
    return status == 2 ? "登録できない単語が含まれています" : "登録エラーが発生しました";
}

std::optional<std::string_view> gameStartReplyText(std::uint32_t status)
{
    return status == 0 ? std::nullopt : std::optional<std::string_view>("登録エラーが発生しました");
}

bool isSendableTransferCode(std::string_view code)
{
    return lengthWithin(code, 13);
}

std::string_view transferReplyText(std::uint32_t status)
{
    return status == 0 ? "引き継ぎ処理に成功しました" : "引き継ぎ処理に失敗しました";
}

std::string_view maintenanceText(const std::optional<std::string>& message)
{
    // The view may point into the message, which must outlive it.
    return message && !message->empty() ? std::string_view(*message) : "メンテナンス中です。";
}

double rankMeter(std::uint32_t exp, std::uint32_t expAtCurrent, std::uint32_t expAtNext)
{
    if (expAtNext == 0 || expAtNext <= expAtCurrent) {
        return 1.0;
    }
    // Widening to double before subtracting lets exp below expAtCurrent go negative and clamp to 0
    // instead of wrapping. With 150, 100 and 300 the result is 50 / 200 = 0.25.
    return clamp01((static_cast<double>(exp) - expAtCurrent) /
                   (static_cast<double>(expAtNext) - expAtCurrent));
}

double staminaRatio(std::uint32_t stamina, std::uint32_t maxStamina)
{
    if (maxStamina == 0) {
        return stamina > 0 ? 1.0 : 0.0;
    }
    return clamp01(static_cast<double>(stamina) / maxStamina);
}

std::optional<double> staminaReloadDelay(double timeToRecover)
{
    // The negated test also catches NaN.
    if (!(timeToRecover > 0)) {
        return std::nullopt;
    }
    const double remainder = std::fmod(timeToRecover, RECOVERY_STEP_MS);
    // An exact multiple waits a full step rather than 0 ms: 600000 gives 300000, while 610000
    // gives 10000.
    return remainder > 0 ? remainder : RECOVERY_STEP_MS;
}

} // namespace vesk::data
