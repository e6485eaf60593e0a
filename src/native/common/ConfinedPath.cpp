/*
 * Judges names as text alone, without asking the file system. Names are cut up by eachSegment and
 * the pieces judged by isSafeSegment; join then appends the name unchanged, while joinWithin
 * replays its segments on a stack that starts as dir. The helper under checks nothing, so it must
 * come after those checks.
 */
#include "native/common/ConfinedPath.hpp"

#include <vector>

namespace vesk::native {
namespace {

// A segment that names a file or folder, or "." and ".." when they may move.
bool isSafeSegment(std::string_view segment, bool allowDots = false)
{
    if (segment == "." || segment == "..") {
        return allowDots;
    }
    // An empty segment is how a leading, trailing or doubled slash shows up: "/a" splits into ""
    // and "a".
    if (segment.empty() || segment.size() > ConfinedPath::kMaxSegmentLength) {
        return false;
    }
    // The colon rules out drive letters and schemes such as "http:".
    for (const char c : segment) {
        if (c == '\\' || c == '\0' || c == ':') {
            return false;
        }
    }
    return true;
}

// Calls visit with every "/"-separated segment of the name, in order; stops at the first false.
template <typename Visit>
bool eachSegment(std::string_view name, Visit visit)
{
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const auto segment = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (!visit(segment)) {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

std::string under(std::string_view base, std::string_view name)
{
    std::string joined(base);
    if (!joined.empty() && joined.back() != '/') {
        joined += '/';
    }
    joined += name;
    return joined;
}

} // namespace

bool ConfinedPath::isSafeName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength) {
        return false;
    }
    return eachSegment(name, [](std::string_view segment) { return isSafeSegment(segment); });
}

std::optional<std::string> ConfinedPath::join(std::string_view base, std::string_view name)
{
    if (!isSafeName(name)) {
        return std::nullopt;
    }
    return under(base, name);
}

std::optional<std::string> ConfinedPath::joinWithin(std::string_view base, std::string_view dir,
                                                    std::string_view name)
{
    if ((!dir.empty() && !isSafeName(dir)) || name.empty() || name.size() > kMaxNameLength) {
        return std::nullopt;
    }
    std::vector<std::string_view> kept;
    if (!dir.empty()) {
        // dir has already passed isSafeName, so this visitor has nothing to refuse and the result
        // can be ignored.
        eachSegment(dir, [&kept](std::string_view segment) {
            kept.push_back(segment);
            return true;
        });
    }
    const bool resolved = eachSegment(name, [&kept](std::string_view segment) {
        // The empty check must precede pop_back, which is undefined on an empty vector. With dir
        // "a/b", the name "../c.png" leaves a and c.png, while "../../../c" is refused at its
        // third "..".
        if (!isSafeSegment(segment, true) || (segment == ".." && kept.empty())) {
            return false;
        }
        if (segment == "..") {
            kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        return true;
    });
    if (!resolved || kept.empty()) {
        return std::nullopt;
    }
    std::string relative;
    for (const auto segment : kept) {
        relative += relative.empty() ? "" : "/";
        relative += segment;
    }
    // dir and name can each fit the limit and still exceed it together.
    if (relative.size() > kMaxNameLength) {
        return std::nullopt;
    }
    return under(base, relative);
}

} // namespace vesk::native
