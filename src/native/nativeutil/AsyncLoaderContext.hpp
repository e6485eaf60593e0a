#pragma once
// The real loader: a fixed set of worker threads and no native queue. A load that finds every
// worker busy is refused with kBusy; the script side does the waiting. Each completion is reported
// as (id, error number) and its result stays here until asyncLoaderGetContent takes it.

#include "native/common/StatusQueue.hpp"
#include "native/nativeutil/DocumentPath.hpp"
#include "native/nativeutil/HttpLoader.hpp"
#include "native/nativeutil/IAsyncLoaderContext.hpp"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vesk::native {

class AsyncLoaderContext final : public IAsyncLoaderContext {
public:
    static constexpr unsigned kMaxWorkers = 64;

    AsyncLoaderContext(StatusQueue& reports, std::shared_ptr<const DocumentPath> documents,
                       HttpSettings http = {});
    AsyncLoaderContext(const AsyncLoaderContext&) = delete;
    AsyncLoaderContext& operator=(const AsyncLoaderContext&) = delete;
    ~AsyncLoaderContext() override;

    [[nodiscard]] int asyncLoaderInit(unsigned workerNum) override;
    [[nodiscard]] int asyncLoaderLoad(const std::string& path, int type, const LoadOptions& options) override;
    int asyncLoaderGetContent(int id, LoadContent& record) override;
    int asyncLoaderDestroy() override;

private:
    struct Job {
        int id = 0;
        std::string path;
        LoadType type = LoadType::Raw;
        LoadOptions options;
    };
    struct Worker {
        std::optional<Job> job;
        std::condition_variable wake;
        std::thread thread;
    };

    void run(Worker& worker);
    [[nodiscard]] LoadContent execute(const Job& job) const;

    StatusQueue& reports_;
    std::shared_ptr<const DocumentPath> documents_;
    HttpSettings http_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::unordered_map<int, LoadContent> results_;
    std::atomic<bool> stopping_{false};
    int nextId_ = 0;
};

} // namespace vesk::native
