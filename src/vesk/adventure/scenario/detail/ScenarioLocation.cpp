/*
 * Splits a scenario's directory into a confinement root and a folder below it, and leaves the
 * joining and checking of names to ConfinedPath.
 */
#include "vesk/adventure/scenario/detail/ScenarioLocation.hpp"

#include "native/common/ConfinedPath.hpp"

namespace vesk::adventure::scenario::detail {
namespace {

std::string withoutFinalSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

} // namespace

ScenarioLocation ScenarioLocation::of(const std::string& baseDir, const std::string& resourceRoot)
{
    const std::string dir = withoutFinalSlash(baseDir);
    const std::string root = withoutFinalSlash(resourceRoot);
    if (!root.empty() && dir == root) {
        return {root, ""};
    }
    // The added slash demands a whole folder name: with root "/res", "/res/a/b/" gives folder
    // "a/b", while "/res2/a/" becomes its own root.
    if (!root.empty() && dir.starts_with(root + "/")) {
        return {root, dir.substr(root.size() + 1)};
    }
    return {dir, ""};
}

std::optional<std::string> ScenarioLocation::resolve(const std::string& name) const
{
    return native::ConfinedPath::joinWithin(root, folder, name);
}

} // namespace vesk::adventure::scenario::detail
