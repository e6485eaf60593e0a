/*
 * Each open call creates a fake context, gives the caller ownership and keeps a raw pointer
 * through which the test scripts answers and inspects calls. Loads and unpack jobs do no work of
 * their own: the test calls complete or one of the report methods, which pushes a status entry
 * into the queue. Code under test then reacts to that entry as it would to a worker's. The
 * extension, loader and unpacker hold the queue by reference, so it must outlive them.
 */
#pragma once
// A scripted native utility extension: the loader answers loads as the test says, records every
// call, and completes loads when the test asks, reporting into the given queue.

#include "vesk/external/FakeWsContext.hpp"

#include "native/common/StatusQueue.hpp"
#include "native/nativeutil/INativeUtilExtension.hpp"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace vesk::testing {

// The id ties a load together: asyncLoaderLoad returns it, complete files content under it and
// reports it, and asyncLoaderGetContent hands that content over once.
class FakeAsyncLoaderContext final : public native::IAsyncLoaderContext {
public:
    struct Call {
        std::string path;
        int type;
        native::LoadOptions options;
    };

    explicit FakeAsyncLoaderContext(native::StatusQueue& reports) : reports_(reports) {}

    int asyncLoaderInit(unsigned workerNum) override
    {
        initCalls.push_back(workerNum);
        return initResult;
    }
    int asyncLoaderLoad(const std::string& path, int type, const native::LoadOptions& options) override
    {
        loads.push_back({path, type, options});
        // Scripted answers don't use up fresh ids: with answers holding only -1, the first load
        // returns -1 and the second returns 0.
        if (!answers.empty()) {
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return nextId++;
    }
    int asyncLoaderGetContent(int id, native::LoadContent& record) override
    {
        // Recorded before the lookup, so failed attempts to collect show up as well.
        collected.push_back(id);
        const auto found = contents.find(id);
        if (found == contents.end()) {
            return -1;
        }
        // The content is moved out and its entry erased, so collecting the same id again returns
        // -1.
        record = std::move(found->second);
        contents.erase(found);
        return 0;
    }
    int asyncLoaderDestroy() override { return 0; }

    // Finishes a load as a worker would: keeps the content and reports (id, errno).
    void complete(int id, native::LoadContent content = {})
    {
        // Read before content is moved from on the next line.
        const int errorNumber = content.errorNumber;
        // Stored before the report is pushed, so whoever reacts to the report finds the content in
        // place.
        contents[id] = std::move(content);
        reports_.push({kContextName, std::to_string(id), std::to_string(errorNumber)});
    }

    int initResult = 0;
    int nextId = 0;
    // Answers for the next loads, in order; when empty, fresh ids.
    std::deque<int> answers;
    std::vector<unsigned> initCalls;
    std::vector<Call> loads;
    std::vector<int> collected;
    std::map<int, native::LoadContent> contents;

private:
    native::StatusQueue& reports_;
};

// Only the document path is recorded. Decompression reports 0 but leaves the buffer as it was, and
// every hash is 0, so tests that need real results can't use this context.
class FakeSyncFuncContext final : public native::ISyncFuncContext {
public:
    void setDocumentPath(const std::string& path) override { documentPath = path; }
    int lz4uncompressSync(native::Bytes&, std::size_t, std::uint32_t) override { return 0; }
    std::uint32_t xxhash32Sync(std::span<const std::uint8_t>, std::size_t) override { return 0; }
    std::string documentPath;
};

// The unpacker as a script: records starts, ends and removals; the test sends the reports.
class FakeResunpackContext final : public native::IResunpackContext {
public:
    struct Start {
        std::string url;
        std::string baseDir;
        std::uint64_t job = 0;
    };

    explicit FakeResunpackContext(native::StatusQueue& reports) : reports_(reports) {}

    int resunpackStart(native::Bytes& handle, const std::string& url, const std::string& baseDir) override
    {
        const std::uint64_t job = nextJob++;
        // The handle is filled in and the start recorded even when startResult is set to a
        // failure.
        writeHandle(handle, job);
        starts.push_back({url, baseDir, job});
        return startResult;
    }
    int resunpackEnd(const native::Bytes& handle) override
    {
        // Jobs count from 1 by default, so a 0 in ends marks a handle from which no job could be
        // read.
        ends.push_back(jobOf(handle).value_or(0));
        return 0;
    }
    int resunpackRmdirs(const std::string& path) override
    {
        rmdirs.push_back(path);
        return 0;
    }

    // A report of the latest job (or of the given one), as the worker sends it.
    void report(const std::string& code, const std::string& level)
    {
        // Needs at least one recorded start, since back() on an empty vector is undefined.
        reportOf(starts.back().job, code, level);
    }
    void reportOf(std::uint64_t job, const std::string& code, const std::string& level)
    {
        // Each report goes out under its job's own context name, which lets a test send a late
        // report for an older job; removal reports use the general name instead.
        reports_.push({jobContextName(job), code, level});
    }
    void rmdirsFinished(const std::string& level) { reports_.push({kContextName, "RMDIRS_FINISHED", level}); }

    int startResult = 0;
    std::uint64_t nextJob = 1;
    std::vector<Start> starts;
    std::vector<std::uint64_t> ends;
    std::vector<std::string> rmdirs;

private:
    native::StatusQueue& reports_;
};

class FakeNativeUtilExtension final : public native::INativeUtilExtension {
public:
    explicit FakeNativeUtilExtension(native::StatusQueue& reports) : reports_(reports) {}

    std::unique_ptr<native::ISyncFuncContext> openSyncFunc() override
    {
        opened.emplace_back("syncFunc");
        auto context = std::make_unique<FakeSyncFuncContext>();
        // The pointer is valid only while the caller keeps the returned context. Opening the same
        // kind again overwrites it, and it is null until the first open.
        syncFunc = context.get();
        return context;
    }
    std::unique_ptr<native::IAsyncLoaderContext> openAsyncLoader() override
    {
        opened.emplace_back("asyncLoader");
        auto context = std::make_unique<FakeAsyncLoaderContext>(reports_);
        loader = context.get();
        return context;
    }
    std::unique_ptr<native::ws::IWsContext> openWs() override
    {
        opened.emplace_back("ws");
        auto context = std::make_unique<FakeWsContext>(reports_);
        ws = context.get();
        return context;
    }
    std::unique_ptr<native::IResunpackContext> openResunpack() override
    {
        opened.emplace_back("resunpack");
        auto context = std::make_unique<FakeResunpackContext>(reports_);
        resunpack = context.get();
        return context;
    }

    // Names of the opened contexts in call order, repeats included.
    std::vector<std::string> opened;
    FakeSyncFuncContext* syncFunc = nullptr;
    FakeAsyncLoaderContext* loader = nullptr;
    FakeWsContext* ws = nullptr;
    FakeResunpackContext* resunpack = nullptr;

private:
    native::StatusQueue& reports_;
};

} // namespace vesk::testing
