#pragma once
// The real unpacker: one worker thread takes jobs and tree removals in order. A job streams the
// pack with libcurl into the pack reader, writes entries into a staging directory beside the
// resource directory, and moves them into place once the whole pack checked out; it reports
// FINISHED only once the new files and their move are synced to disk. Destruction
// stops a transfer at once and joins the thread.

#include "native/common/StatusQueue.hpp"
#include "native/nativeutil/HttpLoader.hpp"
#include "native/nativeutil/IResunpackContext.hpp"
#include "native/nativeutil/resunpack/StagingTree.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace vesk::native::resunpack {

struct ResunpackOptions {
    // Connect timeout, low-speed limit, redirects and certificates of the download.
    HttpSettings http;
    // Least time between two progress reports.
    std::chrono::milliseconds progressInterval{33};
    // Writes staged files; tests put failures in.
    WriteFunction writeFile;
    // Syncs the written files and the changed folders to disk; tests watch it.
    SyncFunction sync;
};

class ResunpackContext final : public IResunpackContext {
public:
    // reports must outlive the context.
    explicit ResunpackContext(StatusQueue& reports, ResunpackOptions options = {});
    ResunpackContext(const ResunpackContext&) = delete;
    ResunpackContext& operator=(const ResunpackContext&) = delete;
    ~ResunpackContext() override;

    int resunpackStart(Bytes& handle, const std::string& url, const std::string& baseDir) override;
    int resunpackEnd(const Bytes& handle) override;
    int resunpackRmdirs(const std::string& path) override;

private:
    struct Task {
        std::uint64_t job = 0; // 0 for a removal
        std::string url;
        std::string path;
    };
    class Job;

    void run();
    void runJob(const Task& task);
    // libcurl is set up with the first download, on the worker thread: a start that downloads
    // nothing never loads it.
    void openMulti();
    // Wakes a transfer waiting in its poll.
    void wakeTransfer();
    // Pushes a report of a job unless the job was ended.
    void report(std::uint64_t job, const char* code, const std::string& level);
    [[nodiscard]] bool cancelled(std::uint64_t job) const;

    StatusQueue& reports_;
    ResunpackOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    std::uint64_t nextJob_ = 1;
    // The job queued or in work, 0 for none.
    std::uint64_t activeJob_ = 0;
    std::uint64_t endedJob_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> cancelJob_{0};
    struct Multi;
    std::unique_ptr<Multi> multi_; // made by the worker, under the mutex
    std::thread worker_;
};

} // namespace vesk::native::resunpack
