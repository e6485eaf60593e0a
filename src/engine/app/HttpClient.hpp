#pragma once
// HTTP(S) requests that never hold up the frame loop: they run on the client's own thread, and
// their completions are handed back on the frame loop's thread by dispatchCompletions(), which a
// frame hook calls. Fire-and-forget posts simply pass no callback.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vesk::engine {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpFields headers;
    std::string body;
    // Empty keeps the library's default agent.
    std::string userAgent;
    long timeoutSeconds = 30;
};

struct HttpResponse {
    // 0 when no answer came.
    long status = 0;
    std::string body;
    // Names in lower case.
    HttpFields headers;
    // Why the request failed or could not start; empty when an answer came.
    std::string error;

    [[nodiscard]] bool answered() const { return error.empty(); }
    [[nodiscard]] const std::string* header(const std::string& lowerCaseName) const;
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    using Log = std::function<void(const std::string&)>;

    struct Options {
        // Receives a line for every failed request that has no callback, on either thread, so it
        // must be thread-safe; standard error when empty.
        Log log;
        // Answers past this size fail.
        std::size_t maxResponseBytes = 64u << 20;
    };

    HttpClient() : HttpClient(Options{}) {}
    explicit HttpClient(Options options);
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    // Stops the thread; requests still running are abandoned and their callbacks never run.
    ~HttpClient();

    // Returns at once. Only http and https addresses are sent; others fail with a reason.
    void send(HttpRequest request, Callback callback = {});
    // A POST of the fields as an URL-encoded form.
    void postForm(const std::string& url, const HttpFields& fields, const std::string& userAgent = {},
                  Callback callback = {});
    void get(const std::string& url, Callback callback = {});

    // Runs the callbacks of finished requests on the calling thread; returns how many finished.
    std::size_t dispatchCompletions();
    // Blocks until a finished request waits for dispatch, or the timeout passes (for tools and tests).
    bool waitForCompletion(std::chrono::milliseconds timeout);
    // Requests sent and not yet dispatched.
    [[nodiscard]] std::size_t pending() const;

    [[nodiscard]] static std::string encodeForm(const HttpFields& fields);
    // The address without its query, fragment or user part, for log lines.
    [[nodiscard]] static std::string redact(const std::string& url);

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace vesk::engine
