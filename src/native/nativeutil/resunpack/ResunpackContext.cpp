/*
 * Runs pack downloads and directory removals one after another on a single worker thread. The
 * public calls only check their input, queue a Task and return; results come back through the
 * StatusQueue. A Job streams the HTTP body through a PackReader into a staging tree beside the
 * resource directory, and moves it into place once the pack is complete. mutex_ guards the queue,
 * the job numbers and the publishing of multi_, and cancellation works by flags that the worker
 * polls, with a wakeup to cut its wait short.
 */
#include "native/nativeutil/resunpack/ResunpackContext.hpp"

#include "native/nativeutil/detail/CurlSetup.hpp"
#include "native/nativeutil/resunpack/PackError.hpp"
#include "native/nativeutil/resunpack/RemoveTree.hpp"
#include "native/nativeutil/resunpack/ResunpackCodes.hpp"

#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk::native::resunpack {
namespace {

// Shared by the creation of staging directories and the search for leftovers through
// stagingPrefix(); the two must agree or leftovers stay behind.
constexpr const char* kStagingMark = ".resunpack-";

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

bool isHttpUrl(const std::string& url)
{
    const auto lower = [&](std::size_t n) {
        std::string head = url.substr(0, n);
        for (auto& c : head) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return head;
    };
    return (lower(7) == "http://" && url.size() > 7) || (lower(8) == "https://" && url.size() > 8);
}

// placeOf() splits at the last slash, so "/data/res/" has to become "/data/res" first. A lone "/"
// is kept, for placeOf() to refuse.
std::string trimSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Where a job keeps its staging and finds leftovers: the resource directory's parent and name.
struct Place {
    std::string parent;
    std::string leaf;
    [[nodiscard]] std::string stagingPrefix() const { return "." + leaf + kStagingMark; }
};

std::optional<Place> placeOf(const std::string& base)
{
    if (base.empty() || base.front() != '/' || base == "/") {
        return std::nullopt;
    }
    const auto slash = base.rfind('/');
    // "/data/res" gives parent "/data" and leaf "res", hence the staging prefix ".res.resunpack-".
    // For "/res" the parent is "/".
    Place place{slash == 0 ? "/" : base.substr(0, slash), base.substr(slash + 1)};
    if (place.leaf.empty() || place.leaf == "." || place.leaf == "..") {
        return std::nullopt;
    }
    return place;
}

// Removes staging directories that a killed run left beside the resource directory.
void removeLeftovers(const Place& place)
{
    const detail::Fd parent(::open(place.parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) {
        return;
    }
    // Names are collected before anything is removed, so that the directory does not change while
    // it is being read.
    std::vector<std::string> names;
    if (DIR* dir = ::fdopendir(::dup(parent.get()))) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.rfind(place.stagingPrefix(), 0) == 0) {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    for (const auto& name : names) {
        (void)RemoveTree::at(parent.get(), name.c_str());
    }
}

} // namespace

struct ResunpackContext::Multi {
    CURLM* handle = curl_multi_init();
    Multi() = default;
    Multi(const Multi&) = delete;
    Multi& operator=(const Multi&) = delete;
    ~Multi()
    {
        if (handle != nullptr) {
            curl_multi_cleanup(handle);
        }
    }
};

// One download and unpack, on the worker thread.
class ResunpackContext::Job {
public:
    Job(ResunpackContext& context, const Task& task) : context_(context), task_(task) {}

    void run()
    {
        if (cancelled()) {
            return;
        }
        // Dereferenced below without a check, because resunpackStart() accepts only paths for
        // which placeOf() gives a result.
        const auto place = placeOf(task_.path);
        std::error_code error;
        std::filesystem::create_directories(task_.path, error);
        if (error || !std::filesystem::is_directory(task_.path)) {
            return report(INIT_ERROR, init::NO_STAGING);
        }
        removeLeftovers(*place);
        std::string staging = place->parent + "/" + place->stagingPrefix() + "XXXXXX";
        // mkdtemp() replaces the six X's in place, so staging then holds the real name. It creates
        // the directory with mode 0700, which chmod widens.
        if (::mkdtemp(staging.data()) == nullptr || ::chmod(staging.c_str(), 0755) != 0) {
            return report(INIT_ERROR, init::NO_STAGING);
        }
        unpackThrough(staging);
        (void)RemoveTree::path(staging);
    }

    // The report that ended the job, held back until its staging is gone.
    [[nodiscard]] const std::optional<std::pair<const char*, std::string>>& terminal() const
    {
        return terminal_;
    }

private:
    // Progress goes out at once, whereas any other code is kept in terminal_ for runJob() to send.
    // Only the first such code counts.
    void report(const char* code, int level) { report(code, std::to_string(level)); }
    void report(const char* code, const std::string& level)
    {
        if (std::string_view(code) == PROGRESS || std::string_view(code) == PROGRESS_TOTAL) {
            context_.report(task_.job, code, level);
        } else if (!terminal_) {
            terminal_.emplace(code, level);
        }
    }
    [[nodiscard]] bool cancelled() const { return context_.cancelled(task_.job); }

    void unpackThrough(const std::string& staging)
    {
        std::uint64_t length = 0;
        try {
            // The tree is declared before the reader that holds it as its sink, so it is destroyed
            // after it. Both are gone before run() removes the staging directory.
            StagingTree tree(staging, context_.options_.writeFile, context_.options_.sync);
            PackReader reader(tree);
            reader_ = &reader;
            if (!download()) {
                return;
            }
            // Nothing is moved into the resource directory until the pack is known to be complete.
            // This also catches a 200 with an empty body, for which onBody is not called with
            // data.
            reader.finish();
            // The last look at cancellation: an end that comes during moveInto() no longer stops
            // the move, only the reports after it.
            if (cancelled()) {
                return;
            }
            tree.moveInto(task_.path);
            length = reader.consumed();
            reader_ = nullptr;
        } catch (const PackError& error) {
            return report(error.code(), error.level());
        }
        // Sent whatever the interval, so that the last progress value equals the pack's length
        // before FINISHED.
        report(PROGRESS, std::to_string(length));
        report(FINISHED, "0");
    }

    // False when the job ended with its terminal report (or was cancelled).
    bool download()
    {
        const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
        if (!easy) {
            report(INIT_ERROR, init::TRANSFER_SETUP);
            return false;
        }
        easy_ = easy.get();
        configure(easy_);
        CURLM* multi = context_.multi_->handle;
        curl_multi_add_handle(multi, easy.get());
        int running = 1;
        while (running > 0 && !cancelled()) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                break;
            }
            if (running > 0) {
                // Sleeps for at most a second unless there is traffic or wakeTransfer() interrupts
                // it.
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            }
        }
        // Stands when the loop breaks off before libcurl delivers a result, which is then reported
        // as DOWNLOAD_ERROR 42.
        CURLcode result = CURLE_ABORTED_BY_CALLBACK;
        int left = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy.get()) {
                result = message->data.result;
            }
        }
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        // The result has been copied out by now, since libcurl's messages do not outlive the
        // removal. The handle must also leave the multi before its owner cleans it up.
        curl_multi_remove_handle(multi, easy.get());
        if (cancelled()) {
            return false;
        }
        // The causes are tried from the most to the least specific. When onBody refuses data
        // libcurl only knows a write error, so a pack fault or a 404 has to be looked at before
        // result. Status 0 means that no response came, and result then tells why.
        if (packError_) {
            throw *packError_;
        }
        if (status != 0 && status != 200) {
            report(HTTP_STATUS_CODE, std::to_string(status));
            return false;
        }
        if (result != CURLE_OK) {
            report(DOWNLOAD_ERROR, std::to_string(static_cast<int>(result)));
            return false;
        }
        return true;
    }

    void configure(CURL* easy)
    {
        native::detail::applyTransferSettings(easy, task_.url, context_.options_.http);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto& job = *static_cast<Job*>(user);
        // Returning fewer bytes than were offered makes libcurl abort the transfer.
        return job.take(reinterpret_cast<const std::uint8_t*>(data), size * count) ? size * count : 0;
    }

    bool take(const std::uint8_t* data, std::size_t bytes)
    {
        if (cancelled()) {
            return false;
        }
        if (!started_ && !begin()) {
            return false;
        }
        try {
            reader_->feed({data, bytes});
        } catch (const PackError& error) {
            // Kept for download() to throw again, since an exception must not pass through
            // libcurl's C frames.
            packError_ = error;
            return false;
        }
        // The header may take several calls to arrive. The clock starts with the total, so the
        // first PROGRESS comes no sooner than one interval later.
        if (!totalSent_ && reader_->header()) {
            totalSent_ = true;
            report(PROGRESS_TOTAL, std::to_string(reader_->header()->packLength));
            lastProgress_ = std::chrono::steady_clock::now();
        }
        const auto now = std::chrono::steady_clock::now();
        if (totalSent_ && now - lastProgress_ >= context_.options_.progressInterval) {
            lastProgress_ = now;
            report(PROGRESS, std::to_string(reader_->consumed()));
        }
        return true;
    }

    // The first body bytes: only a 200 is read, and its Content-Length is held to the header.
    bool begin()
    {
        started_ = true;
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) {
            return false;
        }
        // libcurl answers -1 when the size is unknown; the reader then has no announced length to
        // compare.
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length >= 0) {
            reader_->expectLength(static_cast<std::uint64_t>(length));
        }
        return true;
    }

    ResunpackContext& context_;
    const Task& task_;
    PackReader* reader_ = nullptr;
    CURL* easy_ = nullptr;
    std::optional<PackError> packError_;
    std::optional<std::pair<const char*, std::string>> terminal_;
    bool started_ = false;
    bool totalSent_ = false;
    std::chrono::steady_clock::time_point lastProgress_;
};

ResunpackContext::ResunpackContext(StatusQueue& reports, ResunpackOptions options)
    : reports_(reports), options_(std::move(options))
{
    // Started in the body, once options_ and the other members that run() uses have been built.
    worker_ = std::thread([this] { run(); });
}

// Queued tasks, removals included, are dropped. The flag is set before both wakeups, so the worker
// sees it whether it waits for a task or for the network, and join() comes before the members go.
ResunpackContext::~ResunpackContext()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    wakeTransfer();
    worker_.join();
}

// One lock covers the checks and the claim of activeJob_, so two callers at once cannot both be
// accepted. The handle gets a new job number even on refusal, because the INIT_ERROR report is
// addressed by it.
int ResunpackContext::resunpackStart(Bytes& handle, const std::string& url, const std::string& baseDir)
{
    const std::lock_guard lock(mutex_);
    const std::uint64_t job = nextJob_++;
    const bool fresh = handle.empty();
    writeHandle(handle, job);
    const std::string base = trimSlashes(baseDir);
    int refused = 0;
    if (!fresh) {
        refused = init::HANDLE_USED;
    } else if (stopping_) {
        refused = init::STOPPING;
    } else if (activeJob_ != 0) {
        refused = init::BUSY;
    } else if (!isHttpUrl(url)) {
        refused = init::BAD_URL;
    } else if (!placeOf(base)) {
        refused = init::BAD_BASE_DIR;
    }
    if (refused != 0) {
        reports_.push({jobContextName(job), INIT_ERROR, std::to_string(refused)});
        return refused;
    }
    activeJob_ = job;
    tasks_.push_back({job, url, base});
    wake_.notify_all();
    return 0;
}

int ResunpackContext::resunpackEnd(const Bytes& handle)
{
    const auto job = jobOf(handle);
    {
        const std::lock_guard lock(mutex_);
        // Refuses a handle that holds no job number or one not yet given out. A job that is
        // already over is still a success, but has no transfer to wake.
        if (!job || *job == 0 || *job >= nextJob_) {
            return 1;
        }
        endedJob_ = *job;
        if (activeJob_ != *job) {
            return 0;
        }
    }
    wakeTransfer();
    return 0;
}

int ResunpackContext::resunpackRmdirs(const std::string& path)
{
    {
        const std::lock_guard lock(mutex_);
        // Job 0 marks a removal. It takes its turn in the same queue, so it does not run alongside
        // an unpack.
        tasks_.push_back({0, {}, path});
    }
    wake_.notify_all();
    return 0;
}

// The test and the push share one lock, so once resunpackEnd() has returned no report of that job
// is added here.
void ResunpackContext::report(std::uint64_t job, const char* code, const std::string& level)
{
    const std::lock_guard lock(mutex_);
    if (job != endedJob_ && !stopping_) {
        reports_.push({jobContextName(job), code, level});
    }
}

bool ResunpackContext::cancelled(std::uint64_t job) const
{
    const std::lock_guard lock(mutex_);
    return stopping_ || endedJob_ == job;
}

void ResunpackContext::run()
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (stopping_) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        if (task.job == 0) {
            const int error = RemoveTree::path(task.path);
            // Removals have no job to end, so their result is reported without looking at
            // endedJob_.
            const std::lock_guard lock(mutex_);
            reports_.push({kContextName, RMDIRS_FINISHED, std::to_string(error)});
            continue;
        }
        runJob(task);
    }
}

// Called on the worker alone, which is why multi_ can be tested here without the lock. The lock on
// the assignment is for wakeTransfer() on other threads.
void ResunpackContext::openMulti()
{
    if (multi_) {
        return;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto multi = std::make_unique<Multi>();
    const std::lock_guard lock(mutex_);
    multi_ = std::move(multi);
}

// The handle stays valid after the lock is released, because multi_ is set once and lives as long
// as the context. curl_multi_wakeup() may be called from any thread.
void ResunpackContext::wakeTransfer()
{
    CURLM* handle = nullptr;
    {
        const std::lock_guard lock(mutex_);
        handle = multi_ ? multi_->handle : nullptr;
    }
    if (handle != nullptr) {
        curl_multi_wakeup(handle);
    }
}

void ResunpackContext::runJob(const Task& task)
{
    openMulti();
    Job job(*this, task);
    job.run();
    // The end is reported once the job is over, so that the answer to it may start the next one.
    const std::lock_guard lock(mutex_);
    // Cleared under the same lock as the push, and even when the job was ended and its last report
    // is dropped; otherwise later starts would be refused as BUSY.
    activeJob_ = 0;
    if (const auto& terminal = job.terminal(); terminal && task.job != endedJob_ && !stopping_) {
        reports_.push({jobContextName(task.job), terminal->first, terminal->second});
    }
}

} // namespace vesk::native::resunpack
