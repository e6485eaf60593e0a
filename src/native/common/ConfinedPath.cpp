#include "native/common/ConfinedPath.hpp"

namespace vesk::native {
namespace {

bool isSafeSegment(std::string_view segment)
{
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.size() > ConfinedPath::kMaxSegmentLength) {
        return false;
    }
    for (const char c : segment) {
        if (c == '\\' || c == '\0' || c == ':') {
            return false;
        }
    }
    return true;
}

} // namespace

bool ConfinedPath::isSafeName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const auto segment = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (!isSafeSegment(segment)) {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

std::optional<std::string> ConfinedPath::join(std::string_view base, std::string_view name)
{
    if (!isSafeName(name)) {
        return std::nullopt;
    }
    std::string joined(base);
    if (!joined.empty() && joined.back() != '/') {
        joined += '/';
    }
    joined += name;
    return joined;
}

} // namespace vesk::native
