/*
 * Collects loaders, starts them as one batch and turns their separate endings into progress and
 * one final call. The manager holds the batch, while the loaders' handlers hold only weak
 * references to it and an index, so a report that arrives after the batch is gone does nothing.
 * Loaders may end inside their own start call, and a callback may destroy the manager or start it
 * again, so the batch is fully set up first and the starting loop works on local data. Entries
 * stay after the batch ends, because result() reads the projects from them.
 */
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "vesk/sspjplayer/xml/SsaeLoader.hpp"
#include "vesk/sspjplayer/xml/SsceLoader.hpp"
#include "vesk/sspjplayer/xml/SspjLoader.hpp"

#include "engine/app/ArgumentError.hpp"

#include <algorithm>

namespace vesk::sspjplayer {

// What the loaders' handlers report to; it outlives the manager when loads are still running.
struct SspjLoaderManager::Batch {
    // Null once the manager is destroyed or has begun another batch; no callback is made from then
    // on.
    SspjLoaderManager* owner = nullptr;
    OnAllComplete onAllComplete;
    OnFailure onFailure;
    OnProgress onProgress;
    // One flag per loader, by its position in the batch.
    std::vector<bool> ended;
    std::size_t endedCount = 0;
    std::vector<std::string> failures;
    bool finished = false;

    void end(std::size_t index)
    {
        // A loader that reports more than once, say two failures, is counted once.
        if (ended[index]) {
            return;
        }
        ended[index] = true;
        ++endedCount;
        // The second of four loaders to end reports 2 / 4 = 0.5.
        if (onProgress && owner) {
            onProgress(static_cast<double>(endedCount) / static_cast<double>(ended.size()));
        }
        // `finished` matters when the progress handler itself makes the last loader end: the inner
        // call makes the final report and the outer one must not repeat it.
        if (endedCount < ended.size() || finished) {
            return;
        }
        finished = true;
        // Tested again because the progress handler may have destroyed or restarted the manager.
        if (!owner) {
            return;
        }
        if (failures.empty()) {
            if (onAllComplete) {
                onAllComplete(*owner);
            }
        } else if (onFailure) {
            onFailure(*owner, failures);
        }
    }
};

SspjLoaderManager::SspjLoaderManager(LoaderContextPtr context)
    : context_(context ? std::move(context) : std::make_shared<const LoaderContext>())
{
}

SspjLoaderManager::~SspjLoaderManager()
{
    // A Batch::end() further up the stack may still hold the batch, so it has to see that its
    // owner is gone.
    if (batch_) {
        batch_->owner = nullptr;
    }
}

void SspjLoaderManager::addUrl(const std::string& url, const std::string& id,
                               IProjectLoader::XmlPtr preloadedXml,
                               std::shared_ptr<const common::IPathResolver> altPathResolver,
                               std::shared_ptr<const LoaderOptions> altOptions)
{
    std::shared_ptr<IProjectLoader> loader;
    const auto endsWith = [&url](const char* a, const char* b) {
        return url.ends_with(a) || url.ends_with(b);
    };
    if (endsWith(".ssae", ".ssaez")) {
        loader = SsaeLoader::create(url, nullptr, nullptr, context_);
    } else if (endsWith(".sspj", ".sspjz")) {
        loader = SspjLoader::create(url, context_);
    } else if (endsWith(".ssce", ".sscez")) {
        loader = SsceLoader::forSsceOnly(url, context_);
    } else {
        // Thrown before anything is stored, so the entries stay as they were.
        throw engine::ArgumentError("Unknown suffix: " + url);
    }
    loader->setResourceId(id);
    // The shared options and resolver are read now; assigning other ones later does not reach
    // loaders already added.
    loader->setOptions(altOptions ? std::move(altOptions) : options);
    loader->setPathResolver(altPathResolver ? std::move(altPathResolver) : pathResolver);
    addLoader(std::move(loader), std::move(preloadedXml));
}

void SspjLoaderManager::addProject(const ProjectInfo& info)
{
    addUrl(info.url, info.id, nullptr, nullptr, info.loaderOptions);
}

void SspjLoaderManager::addLoader(std::shared_ptr<IProjectLoader> loader, IProjectLoader::XmlPtr preloadedXml)
{
    // Stored as it is: a loader passed in directly needs its id, options and resolver set by the
    // caller.
    entries_.push_back({std::move(loader), std::move(preloadedXml)});
}

void SspjLoaderManager::removeDuplicates(const ProjectMap& projects)
{
    std::erase_if(entries_,
                  [&projects](const Entry& e) { return projects.contains(e.loader->resourceId()); });
}

void SspjLoaderManager::start(OnAllComplete onAllComplete, OnFailure onFailure, OnProgress onProgress)
{
    if (entries_.empty()) {
        if (onProgress) {
            onProgress(1);
        }
        if (onAllComplete) {
            onAllComplete(*this);
        }
        return;
    }
    // An earlier batch still running is cut off and makes no more calls, though its loaders are
    // not stopped.
    if (batch_) {
        batch_->owner = nullptr;
    }
    batch_ = std::make_shared<Batch>();
    batch_->owner = this;
    batch_->onAllComplete = std::move(onAllComplete);
    batch_->onFailure = std::move(onFailure);
    batch_->onProgress = std::move(onProgress);
    // Sized before any loader starts, so if the first of three ends at once, progress is 1/3 and
    // the batch stays open.
    batch_->ended.assign(entries_.size(), false);
    // The loop works on a copy, and the documents are let go: a handler may run while it goes on.
    std::vector<Entry> entries = entries_;
    // The local copies still hold the documents for this run; a later start() reads the files
    // instead.
    for (Entry& entry : entries_) {
        entry.xml.reset();
    }
    const std::weak_ptr<Batch> weak = batch_;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Attached just before the start below, so an ending within that call is counted too.
        entries[i].loader->initEventHandlers(
            [weak, i](IProjectLoader&) {
                if (const auto batch = weak.lock()) {
                    batch->end(i);
                }
            },
            [weak, i](IProjectLoader&, const std::string& text) {
                const auto batch = weak.lock();
                // Once finished, the list of failures must not change, since onFailure is given a
                // reference to it.
                if (!batch || batch->finished) {
                    return;
                }
                // Added before end(), which looks at the list to choose between completion and
                // failure. A loader may add several texts while the batch is open.
                batch->failures.push_back(text);
                batch->end(i);
            });
        if (entries[i].xml) {
            entries[i].loader->startWithXml(std::move(entries[i].xml));
        } else {
            entries[i].loader->start();
        }
    }
}

SspjLoaderManager::ProjectMap SspjLoaderManager::result() const
{
    ProjectMap projects;
    for (const Entry& entry : entries_) {
        projects[entry.loader->resourceId()] = entry.loader->result();
    }
    return projects;
}

void SspjLoaderManager::disposeResult(const ProjectMap& result)
{
    // The table is left as it is, so its pointers then lead to disposed projects.
    for (const auto& [id, project] : result) {
        if (project) {
            project->dispose();
        }
    }
}

} // namespace vesk::sspjplayer
