/*
 * Gives a copy of a base project its own image for one cell map, chosen by enemy id. The load
 * looks up the texture, puts the replacement into its own loader options and walks the cell maps
 * with a job manager. The manager's events, or the end of the walk itself, lead to deliver, which
 * hands the result to the handler. Disposing nulls project_, and that null is what makes a later
 * load or deliver return at once.
 */
#include "vesk/chainbattle/ClothedEnemyProject.hpp"

#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/util/JobManager.hpp"
#include "vesk/sspjplayer/xml/CellMapSwap.hpp"

#include "engine/app/ArgumentError.hpp"

#include <array>

namespace vesk::chainbattle {
namespace {

// The texture codes of ids 33 to 37.
constexpr std::array<const char*, 5> TEXTURE_CODES{"ch16", "ch15", "ch14", "ch07", "ch12"};
constexpr std::int32_t FIRST_TEXTURED = 33;

} // namespace

// Id 33 gives index 0 and "ch16", id 37 index 4 and "ch12"; 32 gives -1 and 38 gives 5, both
// outside the table, so neither has a texture.
std::optional<std::string> ClothedEnemyProject::textureOf(std::int32_t enemyId)
{
    const auto index = enemyId - FIRST_TEXTURED;
    if (index < 0 || index >= static_cast<std::int32_t>(TEXTURE_CODES.size())) {
        return std::nullopt;
    }
    return std::string("/avatar/image/avatar_texture_") + TEXTURE_CODES[static_cast<std::size_t>(index)] +
           ".rqz";
}

ClothedEnemyProject::ClothedEnemyProject(
    const std::shared_ptr<sspjplayer::Project>& baseProject, std::int32_t enemyId,
    const std::shared_ptr<const sspjplayer::LoaderOptions>& loaderOptions,
    sspjplayer::LoaderContextPtr context)
    : enemyId_(enemyId),
      loaderOptions_(loaderOptions ? loaderOptions->clone() : std::make_shared<sspjplayer::LoaderOptions>()),
      context_(std::move(context))
{
    if (!baseProject) {
        throw engine::ArgumentError("project is null");
    }
    project_ = baseProject->clone();
}

ClothedEnemyProject::~ClothedEnemyProject() = default;

void ClothedEnemyProject::load(Handler handler)
{
    if (!project_) {
        return;
    }
    handler_ = std::move(handler);
    const auto texture = textureOf(enemyId_);
    if (!texture) {
        deliver(std::nullopt);
        return;
    }
    const sspjplayer::LoaderOptions::ReplaceTable table{{ENEMY_MAP, *texture}};
    loaderOptions_->setReplaceCellMaps(
        std::make_shared<const sspjplayer::LoaderOptions::ReplaceTable>(table));
    walk(table);
}

void ClothedEnemyProject::walk(const sspjplayer::LoaderOptions::ReplaceTable& table)
{
    jobs_ = std::make_shared<sspjplayer::JobManager>();
    jobListeners_.clear();
    jobListeners_.add(jobs_->addEventListener(sspjplayer::JobManager::COMPLETE, [this](engine::Event&) {
        // A job may finish while the maps are still being walked, so the event is only noted here
        // and acted on afterwards.
        if (walking_) {
            completedInWalk_ = true;
        } else {
            onLoadComplete();
        }
    }));
    jobListeners_.add(jobs_->addEventListener(sspjplayer::JobManager::FAILED, [this](engine::Event& event) {
        const std::string* name = event.dataAs<std::string>();
        if (walking_) {
            // The first failure's name is kept; an event without a name still counts as a failure,
            // with an empty string.
            failedInWalk_ = failedInWalk_.value_or(name ? *name : std::string());
        } else {
            onLoadFailed(name ? *name : std::string());
        }
    }));

    const auto base = project_->cellMapList();
    walking_ = true;
    const auto jobs = jobs_;
    sspjplayer::swapCellMaps(*base, project_, table, jobs, loaderOptions_, context_);
    walking_ = false;

    const auto self = weak_from_this().lock();
    // A failure outranks a completion noted in the same walk. With no job added there is no
    // completion to wait for, so success is reported here.
    if (failedInWalk_) {
        onLoadFailed(*failedInWalk_);
    } else if (completedInWalk_ || jobs->added() == 0) {
        onLoadComplete();
    }
}

void ClothedEnemyProject::onLoadComplete()
{
    deliver(std::nullopt);
}

void ClothedEnemyProject::onLoadFailed(const std::string& job)
{
    deliver(job);
}

void ClothedEnemyProject::deliver(const std::optional<std::string>& failedJob)
{
    if (!project_) {
        return;
    }
    // Once per load: the handler may dispose this project or drop the last reference to it.
    const auto self = weak_from_this().lock();
    // Emptied before the call, so a second report finds nothing to run and a handler that calls
    // load again keeps its new handler.
    const Handler handler = std::move(handler_);
    handler_ = nullptr;
    if (handler) {
        handler(failedJob);
    }
}

void ClothedEnemyProject::dispose()
{
    // The listeners go first, so that a job still running no longer reaches this object through
    // them.
    jobListeners_.clear();
    jobs_.reset();
    handler_ = nullptr;
    if (project_) {
        project_->dispose();
        project_.reset();
    }
}

} // namespace vesk::chainbattle
