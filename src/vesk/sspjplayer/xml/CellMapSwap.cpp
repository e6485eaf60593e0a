/*
 * Builds the copy's cell-map list, loading only the maps whose image is replaced and sharing the
 * rest.
 */
#include "vesk/sspjplayer/xml/CellMapSwap.hpp"

#include "vesk/sspjplayer/xml/SsceLoader.hpp"

namespace vesk::sspjplayer {

void swapCellMaps(const Project::CellMapList& baseMaps, const std::shared_ptr<Project>& copy,
                  const LoaderOptions::ReplaceTable& table, const std::shared_ptr<JobManager>& jobs,
                  const std::shared_ptr<const LoaderOptions>& options, const LoaderContextPtr& context)
{
    // A new list keeps the additions below out of any list the copy held before.
    copy->setCellMapList(std::make_shared<Project::CellMapList>());
    for (const auto& map : baseMaps) {
        if (table.contains(map->name())) {
            const auto loader = SsceLoader::forProject(map->name(), jobs, copy, context);
            // Set before loadImage(), because the replacement image's path travels in the options;
            // the table here only selects the map.
            loader->setOptions(options);
            loader->loadImage(map->cloneWithoutTexture());
        } else {
            copy->cellMaps().push_back(map);
        }
    }
}

} // namespace vesk::sspjplayer
