/*
 * Runs each load on a worker thread that holds at most one job. asyncLoaderLoad puts a job into an
 * idle worker and wakes it; run executes it unlocked, stores the result by id and queues a report,
 * after which asyncLoaderGetContent can take the result. One mutex guards jobs, results and the
 * worker list. The StatusQueue is held by reference and must outlive this object.
 */
#include "native/nativeutil/AsyncLoaderContext.hpp"

#include "native/nativeutil/FileLoader.hpp"

#include <algorithm>

namespace vesk::native {

AsyncLoaderContext::AsyncLoaderContext(StatusQueue& reports, std::shared_ptr<const DocumentPath> documents,
                                       HttpSettings http)
    : reports_(reports), documents_(std::move(documents)), http_(std::move(http))
{
}

AsyncLoaderContext::~AsyncLoaderContext()
{
    asyncLoaderDestroy();
}

int AsyncLoaderContext::asyncLoaderInit(unsigned workerNum)
{
    const std::lock_guard lock(mutex_);
    if (!workers_.empty()) {
        return 1;
    }
    if (workerNum == 0 || workerNum > kMaxWorkers) {
        return -1;
    }
    stopping_ = false;
    for (unsigned i = 0; i < workerNum; ++i) {
        workers_.push_back(std::make_unique<Worker>());
    }
    // New threads block on the mutex in run until this call returns.
    for (auto& worker : workers_) {
        worker->thread = std::thread([this, w = worker.get()] { run(*w); });
    }
    return 0;
}

int AsyncLoaderContext::asyncLoaderLoad(const std::string& path, int type, const LoadOptions& options)
{
    if (type < static_cast<int>(LoadType::Raw) || type > static_cast<int>(LoadType::HttpZ)) {
        return kInvalidType;
    }
    const std::lock_guard lock(mutex_);
    if (workers_.empty()) {
        return kNotStarted;
    }
    // A worker keeps its job set while executing it, so an empty job means idle.
    const auto idle = std::find_if(workers_.begin(), workers_.end(), [](const auto& w) { return !w->job; });
    if (idle == workers_.end()) {
        return kBusy;
    }
    const int id = nextId_++;
    (*idle)->job = Job{id, path, static_cast<LoadType>(type), options};
    (*idle)->wake.notify_one();
    return id;
}

int AsyncLoaderContext::asyncLoaderGetContent(int id, LoadContent& record)
{
    const std::lock_guard lock(mutex_);
    const auto found = results_.find(id);
    if (found == results_.end()) {
        return -1;
    }
    // The result is moved out and erased, so a second call with the same id returns -1.
    record = std::move(found->second);
    results_.erase(found);
    return 0;
}

int AsyncLoaderContext::asyncLoaderDestroy()
{
    std::vector<std::unique_ptr<Worker>> workers;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        workers.swap(workers_);
        for (auto& worker : workers) {
            worker->wake.notify_one();
        }
    }
    // Joined without the mutex, because a worker finishing its job needs it to store the result;
    // holding it here would deadlock.
    for (auto& worker : workers) {
        worker->thread.join();
    }
    // Cleared only after the joins, since a job ending during shutdown still adds its result.
    const std::lock_guard lock(mutex_);
    results_.clear();
    return 0;
}

void AsyncLoaderContext::run(Worker& worker)
{
    std::unique_lock lock(mutex_);
    while (true) {
        // The predicate also catches a job or stop set before the wait began, whose notification
        // would otherwise be lost.
        worker.wake.wait(lock, [&] { return stopping_ || worker.job.has_value(); });
        if (stopping_) {
            return;
        }
        const Job job = *worker.job;
        lock.unlock();
        LoadContent content = execute(job);
        const int errorNumber = content.errorNumber;
        lock.lock();
        results_[job.id] = std::move(content);
        // Idle again before the report goes out, so the completion can start a waiting load.
        worker.job.reset();
        reports_.push({kContextName, std::to_string(job.id), std::to_string(errorNumber)});
    }
}

LoadContent AsyncLoaderContext::execute(const Job& job) const
{
    switch (job.type) {
    case LoadType::HttpRaw:
    case LoadType::HttpZ:
        // The stop flag goes along so that a running transfer can be aborted during shutdown.
        return HttpLoader::load(job.path, job.options, job.type == LoadType::HttpZ, http_, stopping_);
    default:
        return FileLoader::load(documents_->resolve(job.path), job.type);
    }
}

} // namespace vesk::native
