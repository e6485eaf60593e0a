/*
 * Trims, splits and pads text, and formats local times. The functions keep no state and return new
 * strings, so results do not depend on the lifetime of the views passed in.
 */
#include "vesk/utils/StringUtil.hpp"

#include <array>
#include <cstdio>
#include <ctime>

namespace vesk::utils {

namespace {

bool isTrimmed(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

} // namespace

std::string StringUtil::trim(std::string_view s)
{
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && isTrimmed(s[begin])) {
        ++begin;
    }
    // Stopping at begin makes an all-blank text give "" instead of running below zero.
    while (end > begin && isTrimmed(s[end - 1])) {
        --end;
    }
    return std::string(s.substr(begin, end - begin));
}

bool StringUtil::startWith(std::string_view a, std::string_view b)
{
    return a.starts_with(b);
}

bool StringUtil::endWith(std::string_view a, std::string_view b)
{
    return a.ends_with(b);
}

std::string StringUtil::dirname(std::string_view url)
{
    const auto slash = url.rfind('/');
    // Keeping the slash means dirname plus basename rebuilds the input: "a/b.png" splits into "a/"
    // and "b.png".
    return slash == std::string_view::npos ? std::string() : std::string(url.substr(0, slash + 1));
}

std::string StringUtil::basename(std::string_view url)
{
    const auto slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string StringUtil::trimSuffix(std::string_view path)
{
    // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".cfg" gives "".
    const auto dot = path.rfind('.');
    return std::string(dot == std::string_view::npos ? path : path.substr(0, dot));
}

std::string StringUtil::zeroPad(std::uint32_t n, std::uint32_t width)
{
    std::string digits = std::to_string(n);
    // Guards the unsigned subtraction below, which would wrap for a longer number. 7 at width 3
    // becomes "007".
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), '0');
    }
    return digits;
}

std::string StringUtil::formatTimestamp(const std::optional<std::chrono::system_clock::time_point>& d)
{
    if (!d) {
        return {};
    }
    const std::time_t seconds = std::chrono::system_clock::to_time_t(*d);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return {};
    }
    std::array<char, 32> text{};
    // Returns the length written, or 0 if the buffer is too small, which gives "".
    const std::size_t n = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M", &local);
    return std::string(text.data(), n);
}

} // namespace vesk::utils
