/*
 * Converts between a count of milliseconds since the Unix epoch and fixed-layout UTC text. Writing
 * floors to a whole millisecond and splits it into calendar and clock fields; reading checks each
 * position, then the calendar, and adds the fields up again. Digits past the third decimal survive
 * reading as fractions of a millisecond, but writing drops them.
 */
#include "content/amfjson/IsoDate.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace vesk::content {
namespace {

// Accepts digits alone, no sign or space, and fails when the text ends early, so short text may be
// passed.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out)
{
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') {
            return false;
        }
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

std::string isoDateFromMs(double ms)
{
    using namespace std::chrono;
    const auto whole = static_cast<std::int64_t>(std::floor(ms));
    const sys_time<milliseconds> at{milliseconds{whole}};
    // Rounding towards the past keeps the time of day non-negative before 1970: -1 ms is day -1 at
    // 23:59:59.999.
    const auto day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{at - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

std::optional<double> msFromIsoDate(std::string_view text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The size test must come before text[4] is indexed; 20 is 19 fixed characters plus Z.
    if (!digits(text, 0, 4, y) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2, mo) ||
        text[7] != '-' || !digits(text, 8, 2, d) || text[10] != 'T' || !digits(text, 11, 2, h) ||
        text[13] != ':' || !digits(text, 14, 2, mi) || text[16] != ':' || !digits(text, 17, 2, s)) {
        return std::nullopt;
    }
    std::size_t at = 19;
    double fraction = 0;
    if (text[at] == '.') {
        // The first decimal is worth 100 ms, so ".5" adds 500 and ".1234" adds 123.4.
        double scale = 100;
        ++at;
        const std::size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            fraction += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first) {
            return std::nullopt;
        }
    }
    if (at + 1 != text.size() || text[at] != 'Z') {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!date.ok() || h > 23 || mi > 59 || s > 59) {
        return std::nullopt;
    }
    const auto midnight = sys_days{date}.time_since_epoch();
    const auto ms = duration_cast<milliseconds>(midnight + hours{h} + minutes{mi} + seconds{s}).count();
    return static_cast<double>(ms) + fraction;
}

} // namespace vesk::content
