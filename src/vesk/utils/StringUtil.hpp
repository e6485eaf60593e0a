#pragma once
// Text and path helpers and the client's one timestamp format. Comparisons are case-sensitive
// and, on valid UTF-8, agree with comparing UTF-16 units.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::utils {

class StringUtil {
public:
    StringUtil() = delete;

    // Removes leading and trailing blanks, carriage returns, line feeds and tabs, nothing else.
    [[nodiscard]] static std::string trim(std::string_view s);
    // An empty `b` gives true.
    [[nodiscard]] static bool startWith(std::string_view a, std::string_view b);
    [[nodiscard]] static bool endWith(std::string_view a, std::string_view b);
    // Up to and including the last "/", or "".
    [[nodiscard]] static std::string dirname(std::string_view url);
    // After the last "/", or the whole text.
    [[nodiscard]] static std::string basename(std::string_view url);
    // Before the last "." (which may stand in a directory part), or the whole text.
    [[nodiscard]] static std::string trimSuffix(std::string_view path);
    // The decimal form left-padded with "0" to `width`; a longer form is not cut.
    [[nodiscard]] static std::string zeroPad(std::uint32_t n, std::uint32_t width);
    // Local time as "yyyy-MM-dd HH:mm", or "" for no date.
    [[nodiscard]] static std::string
    formatTimestamp(const std::optional<std::chrono::system_clock::time_point>& d);
};

} // namespace vesk::utils
