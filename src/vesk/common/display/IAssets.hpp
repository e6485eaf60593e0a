#pragma once
// An asset store layer: the asset manager plus its depth, its sprite-animation projects and the
// timing of its loads. A child layer falls back to its parent for every lookup.

#include "vesk/utils/IAssetManager.hpp"

#include <map>
#include <memory>
#include <string>

namespace vesk::sspjplayer {
class Project;
} // namespace vesk::sspjplayer

namespace vesk::metrics {
class TimingMetrics;
} // namespace vesk::metrics

namespace vesk::common {

class IAssets : public utils::IAssetManager {
public:
    using ProjectPtr = std::shared_ptr<sspjplayer::Project>;
    using ProjectMap = std::map<std::string, ProjectPtr>;

    // 0 for the root, the parent's plus 1 otherwise.
    [[nodiscard]] virtual int layerNum() const = 0;
    // The projects of this layer and all its parents; an own entry hides a parent's of the same id.
    [[nodiscard]] virtual ProjectMap getAllProjects() const = 0;
    // Adds every entry to the own layer, replacing an existing id.
    virtual void addAllProject(const ProjectMap& projects) = 0;
    [[nodiscard]] virtual ProjectPtr getProject(const std::string& id) const = 0;
    // Removes the id from the own layer only and gives what was there.
    virtual ProjectPtr removeProject(const std::string& id) = 0;
    // From now on each loadQueue restarts the stopwatch and sends its timing when progress reaches 1.
    virtual void setTimingMetrics(std::shared_ptr<metrics::TimingMetrics> metrics) = 0;
};

} // namespace vesk::common
