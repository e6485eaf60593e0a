#pragma once
// Fills a project copy's cell-map list from the base's maps in order: a map named in the table is
// cloned without its texture and read again from the table's image through the job manager, the
// others stay shared with the base.

#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"
#include "vesk/sspjplayer/xml/LoaderOptions.hpp"

#include <memory>

namespace vesk::sspjplayer {

class JobManager;

// `copy` gets a new list first; `options` carry the table as their replacements.
void swapCellMaps(const Project::CellMapList& baseMaps, const std::shared_ptr<Project>& copy,
                  const LoaderOptions::ReplaceTable& table, const std::shared_ptr<JobManager>& jobs,
                  const std::shared_ptr<const LoaderOptions>& options, const LoaderContextPtr& context);

} // namespace vesk::sspjplayer
