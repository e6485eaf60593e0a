/*
 * Collects enemy ids, loads the projects they need and looks them up by id. Adding an id sets a
 * flag for its base project, and ids from 31 up are also kept for a step of their own. The load
 * runs as a chain: first the flagged bases, then one dressed copy after another, each step
 * starting when the one before calls next. Ids must be added before the load, as the flags and the
 * set are read while it runs.
 */
#include "vesk/chainbattle/EnemyLoaderManager.hpp"

#include "vesk/chainbattle/ClothedEnemyProject.hpp"
#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/common/display/ProjectLoadError.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/model/ClothesService.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/utils/FunctionChain.hpp"

#include "engine/app/Error.hpp"

namespace vesk::chainbattle {
namespace {

using common::Projects;

struct Family {
    std::int32_t last;
    const sspjplayer::ProjectInfo& (*info)();
};

// The hung families by their last id, in rising order.
constexpr Family FAMILIES[] = {{6, &Projects::HUNG_A},
                               {12, &Projects::HUNG_B},
                               {18, &Projects::HUNG_C},
                               {24, &Projects::HUNG_STRENGTH},
                               {30, &Projects::HUNG_BOSS}};

// Takes the first family whose last id is not below the given one, which is why the table must
// rise: id 14 passes 6 and 12 and stops at 18, HUNG_C. Ids below 1 or above 30 belong to no
// family.
const sspjplayer::ProjectInfo* familyOf(std::int32_t enemyId)
{
    if (enemyId < 1) {
        return nullptr;
    }
    for (const auto& family : FAMILIES) {
        if (enemyId <= family.last) {
            return &family.info();
        }
    }
    return nullptr;
}

} // namespace

EnemyLoaderManager::EnemyLoaderManager(sspjplayer::LoaderContextPtr context,
                                       std::shared_ptr<const sspjplayer::LoaderOptions> options)
    : context_(std::move(context)), options_(options ? std::move(options) : Projects::nativeOpts())
{
}

EnemyLoaderManager::~EnemyLoaderManager()
{
    dispose();
}

void EnemyLoaderManager::addEnemyId(std::int32_t enemyId)
{
    if (enemyId >= 1 && enemyId <= 6) {
        _isHungA = true;
    } else if (enemyId >= 7 && enemyId <= 12) {
        _isHungB = true;
    } else if (enemyId >= 13 && enemyId <= 18) {
        _isHungC = true;
    } else if (enemyId >= 19 && enemyId <= 24) {
        _isHungStr = true;
    } else if (enemyId >= 25 && enemyId <= 30) {
        _isHungBoss = true;
    } else if (enemyId == AVATAR_ENEMY_ID) {
        _isAvatar = true;
    } else if (enemyId >= 32 && enemyId <= 37) {
        _isEnemy = true;
    } else {
        return;
    }
    // Ids up to 30 play their base project as it is, so the flag is enough; the others need a copy
    // made for each id.
    if (enemyId >= AVATAR_ENEMY_ID) {
        _enemyIds.insert(enemyId);
    }
}

void EnemyLoaderManager::load(std::function<void()> callback)
{
    // Holds the flag weakly: dispose replaces alive_, which expires this pointer and turns the
    // steps' next and the final callback into no-ops.
    const std::weak_ptr<bool> alive = alive_;
    chain_ = utils::FunctionChain::create();
    // The steps stored in the chain hold next, so a strong pointer here would make the chain own
    // itself and never be freed.
    const std::weak_ptr<utils::FunctionChain> weakChain = chain_;
    const std::function<void()> next = [weakChain, alive] {
        const auto chain = weakChain.lock();
        if (chain && !alive.expired()) {
            chain->notify();
        }
    };
    // The bases come first because the later steps fetch theirs with at, which throws if the
    // project is not there.
    chain_->f([this, next](const auto&) { loadBases(next); });
    // The set is sorted, so 31 is loaded before 32 to 37 whatever order the ids were added in.
    for (const auto enemyId : _enemyIds) {
        chain_->f([this, enemyId, next](const auto&) {
            if (enemyId == AVATAR_ENEMY_ID) {
                loadAvatar(next);
            } else {
                loadEnemy(enemyId, next);
            }
        });
    }
    chain_->complete([alive, callback = std::move(callback)] {
        if (!alive.expired() && callback) {
            callback();
        }
    });
    chain_->execute();
}

void EnemyLoaderManager::loadBases(const std::function<void()>& next)
{
    loader_ = std::make_unique<sspjplayer::SspjLoaderManager>(context_);
    const auto add = [this](bool wanted, const sspjplayer::ProjectInfo& info) {
        if (wanted) {
            // Results are looked up in bases_ by this same info id, here and in getProject.
            loader_->addProject({info.id, info.url, options_});
        }
    };
    add(_isAvatar, Projects::AVATAR());
    add(_isEnemy, Projects::ENEMY());
    add(_isHungA, Projects::HUNG_A());
    add(_isHungB, Projects::HUNG_B());
    add(_isHungC, Projects::HUNG_C());
    add(_isHungStr, Projects::HUNG_STRENGTH());
    add(_isHungBoss, Projects::HUNG_BOSS());
    loader_->start(
        [this, next](sspjplayer::SspjLoaderManager& loader) {
            bases_ = loader.result();
            next();
        },
        [](sspjplayer::SspjLoaderManager&, const std::vector<std::string>& failures) {
            // Failures end in an exception and next is not called, so the remaining steps and the
            // callback do not run.
            throw common::projectLoadError(failures);
        });
}

void EnemyLoaderManager::loadAvatar(const std::function<void()>& next)
{
    // Kept in the member before loading, so that dispose can release it while its load is still
    // running.
    avatar_ = std::make_shared<common::ClothedAvatarProject>(
        bases_.at(Projects::AVATAR().id), AVATAR_ENEMY_CHAR_ID, model::ClothesService::getMerithCostume(),
        options_, context_);
    avatar_->load([next](common::ClothedAvatarProject&, const std::optional<std::string>& failedJob) {
        if (failedJob) {
            throw engine::Error("createAvatar() error: " + *failedJob);
        }
        next();
    });
}

void EnemyLoaderManager::loadEnemy(std::int32_t enemyId, const std::function<void()>& next)
{
    auto copy =
        std::make_shared<ClothedEnemyProject>(bases_.at(Projects::ENEMY().id), enemyId, options_, context_);
    // Stored before load, whose handler may run at once, as for id 32. By then the chain may
    // already have reached the caller's callback, which can ask getProject for this copy.
    _enemyProject[enemyId] = copy;
    copy->load([next](const std::optional<std::string>& failedJob) {
        if (failedJob) {
            throw engine::Error("createEnemy() error: " + *failedJob);
        }
        next();
    });
}

std::shared_ptr<sspjplayer::Project> EnemyLoaderManager::getProject(std::int32_t enemyId) const
{
    // Every id of a family gets the same shared project: 1 and 6 both return the HUNG_A base.
    // Before the bases have arrived the result is null.
    if (const auto* family = familyOf(enemyId)) {
        const auto found = bases_.find(family->id);
        return found == bases_.end() ? nullptr : found->second;
    }
    if (enemyId == AVATAR_ENEMY_ID) {
        return avatar_ ? avatar_->project() : nullptr;
    }
    const auto found = _enemyProject.find(enemyId);
    return found == _enemyProject.end() ? nullptr : found->second->project();
}

void EnemyLoaderManager::dispose()
{
    // Replacing the flag silences the running load, while the new one lets a later load work. The
    // recorded ids and flags stay, so such a load would fetch the same projects again.
    alive_ = std::make_shared<bool>(true);
    chain_.reset();
    loader_.reset();
    sspjplayer::SspjLoaderManager::disposeResult(bases_);
    // Emptied after disposal, so a second call, such as the destructor's after an explicit
    // dispose, finds nothing left to release.
    bases_.clear();
    if (avatar_) {
        avatar_->dispose();
        avatar_.reset();
    }
    for (const auto& [id, copy] : _enemyProject) {
        copy->dispose();
    }
    _enemyProject.clear();
}

} // namespace vesk::chainbattle
