#pragma once
// Where a scenario's relative names may lead: a folder inside a confinement root (the resource
// directory when the scenario lies in it, else the scenario's own folder).

#include <optional>
#include <string>

namespace vesk::adventure::scenario::detail {

struct ScenarioLocation {
    // The confinement root, without a final "/".
    std::string root;
    // The scenario's folder below root, "" for root itself.
    std::string folder;

    // baseDir ends in "/"; an empty resourceRoot confines to baseDir.
    [[nodiscard]] static ScenarioLocation of(const std::string& baseDir, const std::string& resourceRoot);
    // The file that name (relative to the folder) stands for, or none when it is refused.
    [[nodiscard]] std::optional<std::string> resolve(const std::string& name) const;
};

} // namespace vesk::adventure::scenario::detail
