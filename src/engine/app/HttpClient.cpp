/*
 * Sends HTTP requests through libcurl on one background thread and hands the answers back on the
 * thread that asks for them. send() checks a request and queues it in the Worker; run() starts it
 * as a Transfer and drives it through the multi handle, then complete() and finish() turn it into
 * a Finished entry. dispatchCompletions() runs the callbacks on its caller's thread. The mutex
 * guards the queues, the stop flag and the publication of the multi handle, while pending is
 * atomic because both threads change it.
 */
#include "engine/app/HttpClient.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

namespace vesk::engine {
namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool hasLineBreakOrNul(const std::string& text)
{
    // The length 3 is given because the literal would otherwise end at its NUL, and only CR and LF
    // would be looked for.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Why the request cannot be sent, or empty.
std::string refusal(const HttpRequest& request)
{
    const auto url = lower(request.url.substr(0, 8));
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        return "unsupported address (http and https only)";
    }
    if (std::any_of(request.url.begin(), request.url.end(),
                    [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) {
        return "address holds spaces or control characters";
    }
    if (request.method.empty() || hasLineBreakOrNul(request.method) || hasLineBreakOrNul(request.userAgent)) {
        return "method or user agent holds a line break";
    }
    for (const auto& [name, value] : request.headers) {
        if (name.empty() || name.find(':') != std::string::npos || hasLineBreakOrNul(name) ||
            hasLineBreakOrNul(value)) {
            return "malformed header " + name;
        }
    }
    return {};
}

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Finished {
    HttpResponse response;
    HttpClient::Callback callback;
};

// One request in flight, owned by the client's thread.
struct Transfer {
    Transfer() : easy(curl_easy_init()) {}
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // The list is freed after the handle that points to it, since libcurl keeps the pointer and
    // does not copy the list. A null list is accepted by curl_slist_free_all.
    ~Transfer()
    {
        if (easy) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headerList);
    }

    CURL* easy;
    curl_slist* headerList = nullptr;
    HttpRequest request;
    HttpResponse response;
    HttpClient::Callback callback;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    // libcurl writes here while the handle lives, so the buffer belongs to the Transfer. It starts
    // zeroed, which lets complete() read a zero first byte as no message.
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // The limit covers the whole body and is tested before appending: with maxBytes 100 and 90
    // held, a block of 10 is taken and one of 11 is refused. Returning 0 for a nonempty block
    // makes libcurl abort the transfer, and tooLarge tells complete() why.
    if (transfer.response.body.size() + bytes > transfer.maxBytes) {
        transfer.tooLarge = true;
        return 0;
    }
    transfer.response.body.append(data, bytes);
    return bytes;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    if (line.rfind("HTTP/", 0) == 0) {
        transfer.response.headers.clear(); // a new response (after 100 Continue)
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
        // The first colon splits, so "Location: a:b" gives "location" and "a:b". Repeated headers
        // stay separate entries in arrival order, and a value of nothing but blanks becomes empty.
        auto value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(" \t");
        value = first == std::string::npos ? std::string() : value.substr(first);
        transfer.response.headers.emplace_back(lower(line.substr(0, colon)), std::move(value));
    }
    return bytes;
}

} // namespace

const std::string* HttpResponse::header(const std::string& lowerCaseName) const
{
    // The name must be in lower case, as onHeader() stores them. The first match wins, and the
    // pointer is valid only while the response keeps its headers unchanged.
    for (const auto& [name, value] : headers) {
        if (name == lowerCaseName) {
            return &value;
        }
    }
    return nullptr;
}

struct HttpClient::Worker {
    struct Job {
        HttpRequest request;
        Callback callback;
    };

    explicit Worker(Options opts) : options(std::move(opts)) {}
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker()
    {
        // Requests still queued or running at this point are dropped without a callback. The join
        // must come before active is touched, because that map has no lock. Handles then leave the
        // multi handle before they are cleaned up, and the multi handle goes last.
        wakeUp([this] { stopping = true; });
        if (thread.joinable()) {
            thread.join();
        }
        for (auto& [easy, transfer] : active) {
            curl_multi_remove_handle(multi, easy);
        }
        active.clear();
        if (multi) {
            curl_multi_cleanup(multi);
        }
    }

    void log(const std::string& line) const
    {
        if (options.log) {
            options.log(line);
        } else {
            std::cerr << line << '\n';
        }
    }

    // Called on either thread; a result without a callback is only logged when it failed.
    void finish(HttpRequest&& request, HttpResponse&& response, Callback&& callback)
    {
        if (!callback) {
            if (!response.answered()) {
                log("HTTP " + request.method + " " + redact(request.url) + " failed: " + response.error);
            }
            --pending;
            return;
        }
        {
            const std::lock_guard lock(mutex);
            finished.push_back(Finished{std::move(response), std::move(callback)});
        }
        done.notify_all();
    }

    void start(Job&& job)
    {
        auto transfer = std::make_unique<Transfer>();
        if (!transfer->easy) {
            finish(std::move(job.request), HttpResponse{0, {}, {}, "cannot create a transfer"},
                   std::move(job.callback));
            return;
        }
        CURL* easy = transfer->easy;
        // The request moves in before the options are set, because libcurl keeps a pointer to the
        // body instead of copying it. The Transfer stays at one address even when its unique_ptr
        // moves into active.
        transfer->request = std::move(job.request);
        transfer->callback = std::move(job.callback);
        transfer->maxBytes = options.maxResponseBytes;
        const auto& request = transfer->request;
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, request.timeoutSeconds);
        // Connecting gets at most 10 seconds of the total: a 30 second request allows 10, a 5
        // second one allows 5.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, std::min(10L, request.timeoutSeconds));
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        if (!request.userAgent.empty()) {
            curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());
        }
        for (const auto& [name, value] : request.headers) {
            transfer->headerList = curl_slist_append(transfer->headerList, (name + ": " + value).c_str());
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
        if (request.method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else {
            if (request.method == "POST") {
                curl_easy_setopt(easy, CURLOPT_POST, 1L);
            } else {
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
            }
            // POSTFIELDS gives methods other than GET a body, and CUSTOMREQUEST replaces only the
            // method word. The explicit size sends a body with NUL bytes whole; the body of a GET
            // is not sent.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        }
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            finish(std::move(transfer->request), HttpResponse{0, {}, {}, "cannot start the transfer"},
                   std::move(transfer->callback));
            return;
        }
        active.emplace(easy, std::move(transfer));
    }

    void complete(CURL* easy, CURLcode result)
    {
        const auto it = active.find(easy);
        if (it == active.end()) {
            return;
        }
        auto transfer = std::move(it->second);
        active.erase(it);
        curl_multi_remove_handle(multi, easy);
        if (result == CURLE_OK) {
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &transfer->response.status);
        } else {
            transfer->response.status = 0;
            // The most specific reason comes first: the size limit, then libcurl's detailed text,
            // then its general text for the code. Without the flag, an oversized answer would be
            // reported as a write error.
            transfer->response.error = transfer->tooLarge         ? "answer too large"
                                       : transfer->errorBuffer[0] ? std::string(transfer->errorBuffer)
                                                                  : std::string(curl_easy_strerror(result));
        }
        finish(std::move(transfer->request), std::move(transfer->response), std::move(transfer->callback));
    }

    // Changes the shared state and wakes the thread, in its poll once it has a multi handle.
    template <typename Change>
    void wakeUp(Change&& change)
    {
        // The change and the read of multi happen under one lock. If multi is still null, the
        // thread is either waiting on the condition or will look at the state under the mutex
        // before it sleeps, so no request is missed.
        CURLM* polling = nullptr;
        {
            const std::lock_guard lock(mutex);
            change();
            polling = multi;
        }
        if (polling != nullptr) {
            curl_multi_wakeup(polling);
        } else {
            wake.notify_one();
        }
    }

    // libcurl is set up with the first request, on this thread: a client that sends nothing
    // never loads it. False when stopping first.
    bool openMulti()
    {
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !incoming.empty(); });
            if (stopping) {
                return false;
            }
        }
        initCurlOnce();
        CURLM* const made = curl_multi_init();
        const std::lock_guard lock(mutex);
        multi = made;
        return true;
    }

    // Without a multi handle every request fails until the client goes.
    void refuseAll()
    {
        for (;;) {
            std::vector<Job> jobs;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !incoming.empty(); });
                if (stopping) {
                    return;
                }
                jobs.swap(incoming);
            }
            for (auto& job : jobs) {
                finish(std::move(job.request), HttpResponse{0, {}, {}, "HTTP is unavailable"},
                       std::move(job.callback));
            }
        }
    }

    void run()
    {
        if (!openMulti()) {
            return;
        }
        if (multi == nullptr) {
            refuseAll();
            return;
        }
        for (;;) {
            std::vector<Job> jobs;
            {
                const std::lock_guard lock(mutex);
                if (stopping) {
                    return;
                }
                // The jobs are taken out so that the mutex is free again before start(), which may
                // call finish(); that locks the same mutex and would deadlock.
                jobs.swap(incoming);
            }
            for (auto& job : jobs) {
                start(std::move(job));
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    // Handle and result are passed by value, because complete() removes the handle
                    // and that invalidates message.
                    complete(message->easy_handle, message->data.result);
                }
            }
            // Sleeps until socket activity, a libcurl timer, a wakeup or one second. A wakeup sent
            // before this call still ends it at once, so a job queued after the swap is not held
            // up.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    Options options;
    CURLM* multi = nullptr; // set once by the client's thread, under the mutex
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable wake; // before the multi handle exists
    std::condition_variable done;
    std::vector<Job> incoming;
    std::vector<Finished> finished;
    bool stopping = false;
    std::atomic<std::size_t> pending{0};
    std::map<CURL*, std::unique_ptr<Transfer>> active; // the client's thread only
};

HttpClient::HttpClient(Options options)
{
    worker_ = std::make_unique<Worker>(std::move(options));
    worker_->thread = std::thread([worker = worker_.get()] { worker->run(); });
}

HttpClient::~HttpClient() = default;

void HttpClient::send(HttpRequest request, Callback callback)
{
    // Counted before anything can finish, so the unsigned count never drops below zero. A refused
    // request with a callback also reports through dispatchCompletions(), not from inside send().
    ++worker_->pending;
    auto reason = refusal(request);
    if (!reason.empty()) {
        worker_->finish(std::move(request), HttpResponse{0, {}, {}, std::move(reason)}, std::move(callback));
        return;
    }
    worker_->wakeUp([&] {
        worker_->incoming.push_back(Worker::Job{std::move(request), std::move(callback)});
    });
}

void HttpClient::postForm(const std::string& url, const HttpFields& fields, const std::string& userAgent,
                          Callback callback)
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = encodeForm(fields);
    request.userAgent = userAgent;
    send(std::move(request), std::move(callback));
}

void HttpClient::get(const std::string& url, Callback callback)
{
    HttpRequest request;
    request.url = url;
    send(std::move(request), std::move(callback));
}

std::size_t HttpClient::dispatchCompletions()
{
    std::vector<Finished> ready;
    {
        const std::lock_guard lock(worker_->mutex);
        // Swapping lets the callbacks run without the mutex, so they may call send() themselves;
        // results that arrive meanwhile wait for the next call.
        ready.swap(worker_->finished);
    }
    // Every callback runs even when one throws; the first error is passed on afterwards.
    std::exception_ptr firstError;
    for (auto& item : ready) {
        // Dropped before the call, so a callback that reads pending() no longer counts its own
        // request.
        --worker_->pending;
        try {
            item.callback(item.response);
        } catch (...) {
            if (!firstError) {
                firstError = std::current_exception();
            }
        }
    }
    if (firstError) {
        std::rethrow_exception(firstError);
    }
    return ready.size();
}

bool HttpClient::waitForCompletion(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(worker_->mutex);
    // Returns true at once if a result is already waiting. A request sent without a callback does
    // not end the wait, since it never enters finished.
    return worker_->done.wait_for(lock, timeout, [this] { return !worker_->finished.empty(); });
}

std::size_t HttpClient::pending() const
{
    return worker_->pending;
}

std::string HttpClient::encodeForm(const HttpFields& fields)
{
    // Each pair becomes name=value, joined by '&': the pair "a b" and "c&" gives "a+b=c%26", where
    // '&' is 0x26 and its two halves pick '2' and '6' from kHex. An empty value still keeps its
    // '='.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) {
            out += '&';
        }
        for (const auto* part : {&name, &value}) {
            for (const unsigned char c : *part) {
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                    out += static_cast<char>(c);
                } else if (c == ' ') {
                    out += '+';
                } else {
                    out += '%';
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                }
            }
            if (part == &name) {
                out += '=';
            }
        }
    }
    return out;
}

std::string HttpClient::redact(const std::string& url)
{
    // Query and fragment go first, then the login part, so neither reaches the log: after the
    // scheme, "u:p@h/x?k=1" becomes "h/x".
    auto cut = url.substr(0, url.find_first_of("?#"));
    const auto scheme = cut.find("://");
    if (scheme != std::string::npos) {
        const auto hostStart = scheme + 3;
        const auto pathStart = cut.find('/', hostStart);
        // The search runs backwards from the first slash after the host, so an '@' in the path is
        // left alone, and of several before it the last one ends the login part.
        const auto at = cut.rfind('@', pathStart == std::string::npos ? cut.size() : pathStart);
        if (at != std::string::npos && at >= hostStart) {
            cut.erase(hostStart, at + 1 - hostStart);
        }
    }
    return cut;
}

} // namespace vesk::engine
