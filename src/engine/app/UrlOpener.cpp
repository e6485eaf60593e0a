/*
 * Screens an address by its text alone and hands launch a copy only when it passes; a refused
 * address gives false without reaching launch.
 */
#include "engine/app/UrlOpener.hpp"

#include <algorithm>
#include <cctype>

namespace vesk::engine {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The size test comes first, or std::equal would read past the end of a shorter text.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

bool UrlOpener::isOpenable(std::string_view url)
{
    constexpr std::string_view scheme = "https://";
    if (!startsWithNoCase(url, scheme) || url.size() > 4096) {
        return false;
    }
    // No spaces or control characters anywhere, and a host right after the scheme.
    if (std::any_of(url.begin(), url.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u <= 0x20 || u == 0x7f;
        })) {
        return false;
    }
    const auto rest = url.substr(scheme.size());
    const auto hostEnd = rest.find_first_of("/?#");
    const auto authority = rest.substr(0, hostEnd);
    // The last '@' ends any user info, so the authority "a@b" gives the host "b"; without one the
    // whole authority is the host.
    const auto at = authority.rfind('@');
    const auto host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    // An authority of "a@" has an empty host, and ":80" is a port alone; both are refused.
    return !host.empty() && host.front() != ':' && host.front() != '-';
}

bool UrlOpener::open(std::string_view url)
{
    if (!isOpenable(url)) {
        return false;
    }
    return launch(std::string(url));
}

} // namespace vesk::engine
