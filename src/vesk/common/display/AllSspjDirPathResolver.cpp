/*
 * Adds the prefix to a path when the part before its first slash is exactly one of the listed area
 * names, and otherwise returns nullopt.
 */
#include "vesk/common/display/AllSspjDirPathResolver.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace vesk::common {
namespace {

constexpr std::array<std::string_view, 23> kAreas = {
    "adventure", "bonus",   "character_list", "closet",  "common", "formation", "friend",  "gacha",
    "library",   "loading", "menu",           "mission", "new",    "popup",     "profile", "quest",
    "shop",      "sm",      "sort",           "start",   "story",  "top",       "volume"};

} // namespace

AllSspjDirPathResolver::AllSspjDirPathResolver(std::string prefix) : prefix_(std::move(prefix))
{
    // "all" and "all/" therefore behave alike.
    if (!prefix_.ends_with('/')) {
        prefix_ += '/';
    }
}

std::optional<std::string> AllSspjDirPathResolver::resolvePath(const std::string& path) const
{
    const auto slash = path.find('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view first(path.data(), slash);
    // Whole names are compared, so "common2/a" is not redirected. Neither is "all/common/a", which
    // keeps the default prefix from being added twice.
    if (std::find(kAreas.begin(), kAreas.end(), first) == kAreas.end()) {
        return std::nullopt;
    }
    return prefix_ + path;
}

} // namespace vesk::common
