/*
 * Composes a dressed avatar by listing which cell maps need which image files and swapping those
 * maps in a clone of the base project. load() builds that table, walk() runs the swap under a new
 * JobManager, and the outcome passes through succeed() or fail() to deliver(), which calls the
 * handler. A generation number ties these steps to one load: load() and dispose() raise it, and
 * results carrying an older number are dropped. The swap starts from the maps taken from the base
 * project, not from those an earlier load composed.
 */
#include "vesk/common/avatar/ClothedAvatarProject.hpp"

#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/util/JobManager.hpp"
#include "vesk/sspjplayer/xml/CellMapSwap.hpp"

#include "engine/app/ArgumentError.hpp"

namespace vesk::common {
namespace {

constexpr const char* IMAGE_DIR = "/avatar/image/";
constexpr const char* SUFFIX = ".rqz";
constexpr const char* BLACK_BODY = "/avatar/image/avatar_body_black_ch00.rqz";
constexpr std::array<const char*, model::CharClothes::LIST_LENGTH> SLOT_LABELS{
    "up: ", ", under: ", ", head: ", ", face: ", ", glasses: ", ", pierce: ", ", mouth: ", ", arm: "};

std::string headOf(const std::string& variant)
{
    // headOf("black_ch03") gives "/avatar/image/avatar_head_black_ch03.rqz".
    return std::string(IMAGE_DIR) + "avatar_head_" + variant + SUFFIX;
}

std::string bodyOf(const std::string& variant)
{
    return std::string(IMAGE_DIR) + "avatar_body_" + variant + SUFFIX;
}

} // namespace

ClothedAvatarProject::ClothedAvatarProject(
    const std::shared_ptr<sspjplayer::Project>& baseProject, int charId,
    std::shared_ptr<model::CharClothes> clothes,
    const std::shared_ptr<const sspjplayer::LoaderOptions>& loaderOptions,
    sspjplayer::LoaderContextPtr context)
    : charId_(charId), clothes_(clothes ? std::move(clothes) : model::CharClothes::empty()),
      loaderOptions_(loaderOptions ? loaderOptions->clone() : std::make_shared<sspjplayer::LoaderOptions>()),
      context_(std::move(context))
{
    if (!baseProject) {
        throw engine::ArgumentError("project is null");
    }
    project_ = baseProject->clone();
    // Taken from the base project before any swap, so that a later load does not build on clothes
    // or a head swapped in earlier.
    baseCellMaps_ = baseProject->cellMapList();
}

ClothedAvatarProject::~ClothedAvatarProject() = default;

std::string ClothedAvatarProject::charCode(int charId)
{
    if (charId == CHAR_ID_NONE) {
        return "blank";
    }
    return (charId < 10 ? "ch0" : "ch") + std::to_string(charId);
}

sspjplayer::LoaderOptions::ReplaceTable ClothedAvatarProject::buildTable() const
{
    sspjplayer::LoaderOptions::ReplaceTable table;
    const std::string code = charCode(charId_);
    // The previous table is the one the last load() stored in the options, or one that came in
    // with the options given to the constructor.
    const auto& previous = loaderOptions_->replaceCellMaps();
    const bool hadHeadOrBody = previous && (previous->contains(HEAD_MAP) || previous->contains(BODY_MAP));
    // The blank body wins over both the assist flag and the character. For character 3, type 0
    // gives the "blank" head and body, while type 1 gives the head "black_ch03" on the black body,
    // whose file is the same for all characters.
    if (useBlankBody_) {
        const bool blank = blankBodyType_ == 0;
        table[HEAD_MAP] = blank ? headOf("blank") : headOf("black_" + code);
        table[BODY_MAP] = blank ? bodyOf("blank") : BLACK_BODY;
    } else if (charId_ != 1 || isAssist_ || hadHeadOrBody) {
        table[HEAD_MAP] = isAssist_ ? headOf("black_" + code) : headOf(code);
        table[BODY_MAP] = isAssist_ ? BLACK_BODY : bodyOf(code);
    }
    if (clothes_->nonEmpty()) {
        for (std::uint32_t slot = 0; slot < model::CharClothes::LIST_LENGTH; ++slot) {
            // A free slot adds no entry, so its map stays as in the base project.
            if (const auto item = clothes_->getItem(slot)) {
                table[SLOT_MAPS[slot]] = item->getFullPath();
            }
        }
    }
    return table;
}

void ClothedAvatarProject::load(Handler handler)
{
    // After dispose() there is no project left: the call returns without storing or running the
    // handler.
    if (!project_) {
        return;
    }
    // Raised before anything else changes, so that results still under way for the previous load
    // no longer match.
    const unsigned generation = ++generation_;
    isLoaded_ = false;
    handler_ = std::move(handler);
    jobListeners_.clear();
    jobs_.reset();
    if (charId_ == 1 && clothes_->isEmpty() && !isAssist_ && !useBlankBody_) {
        succeed(generation);
        return;
    }
    const auto table = buildTable();
    if (table.empty()) {
        succeed(generation);
        return;
    }
    // Stored before the swap, because the next buildTable() looks here for head and body entries
    // and clone() hands these options on.
    loaderOptions_->setReplaceCellMaps(
        std::make_shared<const sspjplayer::LoaderOptions::ReplaceTable>(table));
    walk(table);
}

void ClothedAvatarProject::walk(const sspjplayer::LoaderOptions::ReplaceTable& table)
{
    // The listeners capture this copy, which keeps its value when a later load raises the member.
    const unsigned generation = generation_;
    jobs_ = std::make_shared<sspjplayer::JobManager>();
    jobListeners_.add(
        jobs_->addEventListener(sspjplayer::JobManager::COMPLETE, [this, generation](engine::Event&) {
            // A job can finish while swapCellMaps is still on the stack. Its result is only noted
            // then, since a handler run at that point could start another load or dispose the
            // project being filled.
            if (walking_) {
                completedInWalk_ = true;
            } else {
                succeed(generation);
            }
        }));
    jobListeners_.add(
        jobs_->addEventListener(sspjplayer::JobManager::FAILED, [this, generation](engine::Event& event) {
            const std::string* name = event.dataAs<std::string>();
            if (walking_) {
                failedInWalk_.push_back(name ? *name : std::string());
            } else {
                fail(generation, name ? *name : std::string());
            }
        }));

    // The textures of earlier loads leave with their maps: every map they filled is either
    // swapped again or back to the base project's.
    project_->dispose();
    walking_ = true;
    completedInWalk_ = false;
    failedInWalk_.clear();
    const auto jobs = jobs_;
    sspjplayer::swapCellMaps(*baseCellMaps_, project_, table, jobs, loaderOptions_, context_);
    walking_ = false;

    // Keep the avatar alive while the handler runs; it may drop the last reference.
    const auto self = weak_from_this().lock();
    // Moved into a local because a handler called in the loop may start another load, whose walk
    // clears and refills the member.
    const std::vector<std::string> failures = std::move(failedInWalk_);
    failedInWalk_.clear();
    for (const std::string& job : failures) {
        // With two failures in generation 1, a handler that calls load() on the first moves the
        // member to 2, and the second failure is not delivered.
        if (generation != generation_) {
            return;
        }
        fail(generation, job);
    }
    // With no jobs added there is no completion to wait for, so success is reported here. With
    // jobs still pending and no failure, nothing happens now and the COMPLETE listener calls
    // succeed() later.
    if (failures.empty() && (completedInWalk_ || jobs->added() == 0)) {
        succeed(generation);
    }
}

void ClothedAvatarProject::succeed(unsigned generation)
{
    if (generation != generation_ || !project_) {
        return;
    }
    // Set before the handler runs, so that the handler already sees a loaded avatar and can store
    // it in ClothedAvatarCache, which refuses one that is not loaded.
    isLoaded_ = true;
    deliver(generation, std::nullopt);
}

void ClothedAvatarProject::fail(unsigned generation, const std::string& job)
{
    if (generation != generation_ || !project_) {
        return;
    }
    // isLoaded_ is left alone here; load() has already set it to false.
    deliver(generation, job);
}

void ClothedAvatarProject::deliver(unsigned, const std::optional<std::string>& failedJob)
{
    // Keeps the avatar alive through the handler. For an avatar not held by a shared_ptr this is
    // null, and the caller must keep it alive.
    const auto self = weak_from_this().lock();
    // A copy: the handler may start another load, which replaces the member.
    const Handler handler = handler_;
    if (handler) {
        handler(*this, failedJob);
    }
}

void ClothedAvatarProject::changeClothes(const std::shared_ptr<model::ClothesSku>& item)
{
    // Changes the outfit object given to the constructor, so whoever else holds that object sees
    // the change as well.
    clothes_->update(item);
}

void ClothedAvatarProject::takeOffAll()
{
    clothes_->takeOffAll();
}

std::shared_ptr<ClothedAvatarProject> ClothedAvatarProject::clone() const
{
    if (!project_) {
        throw engine::ArgumentError("project is null");
    }
    auto copy = std::make_shared<ClothedAvatarProject>(project_, charId_, clothes_->clone(), loaderOptions_,
                                                       context_);
    // The constructor took the maps of the composed project. Replacing them with the original base
    // maps keeps this avatar's swapped images out of the starting point of the copy's next load.
    copy->baseCellMaps_ = baseCellMaps_;
    return copy;
}

void ClothedAvatarProject::dispose()
{
    // Drops results still under way before the project goes. A second call finds no project and
    // releases nothing more.
    ++generation_;
    jobListeners_.clear();
    jobs_.reset();
    handler_ = nullptr;
    isLoaded_ = false;
    if (project_) {
        project_->dispose();
        project_.reset();
    }
}

std::string ClothedAvatarProject::describeClothes() const
{
    if (!clothes_ || clothes_->isEmpty()) {
        return "no clothes";
    }
    std::string text;
    for (std::uint32_t slot = 0; slot < model::CharClothes::LIST_LENGTH; ++slot) {
        const auto item = clothes_->getItem(slot);
        if (!item) {
            continue;
        }
        // Keeps what follows the last slash: "a/b/shirt" gives "shirt", and a path without a slash
        // is used whole.
        const std::size_t slash = item->path.rfind('/');
        std::string name = slash == std::string::npos ? item->path : item->path.substr(slash + 1);
        name += SUFFIX;
        if (const std::size_t at = name.find(SUFFIX); at != std::string::npos) {
            name.erase(at, std::string(SUFFIX).size());
        }
        text += SLOT_LABELS[slot] + name;
    }
    return text;
}

} // namespace vesk::common
