#pragma once
// A project made for a pack or cell-map file loaded without a project file. A name whose
// directory part the project's own directory already ends with loses that part first, so a
// pack kept in its own folder may name its files with the folder in front.

#include "vesk/sspjplayer/data/Project.hpp"

namespace vesk::sspjplayer {

class SsaeProject : public Project {
public:
    using Project::Project;

    [[nodiscard]] std::string createRelativeUrl(const std::string& filename) const override;
};

} // namespace vesk::sspjplayer
