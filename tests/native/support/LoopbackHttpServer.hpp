#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for loader tests: chosen statuses and bodies per path,
// ETag with 304 on a matching If-None-Match, and a stall mode that sends the headers and then
// nothing until the server stops.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vesk::testing {

class LoopbackHttpServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        std::optional<std::string> etag;
        bool stall = false;
        // Sent as a Location header (with a 3xx status).
        std::optional<std::string> location;
    };

    LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
    ~LoopbackHttpServer();

    void route(const std::string& path, Route route);
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string url(const std::string& path) const;
    // The value of a header (name in lower case) in the last request for the path.
    [[nodiscard]] std::optional<std::string> lastHeader(const std::string& path,
                                                        const std::string& name) const;
    [[nodiscard]] int requestCount(const std::string& path) const;

    // A port on 127.0.0.1 that nothing listens on.
    [[nodiscard]] static int closedPort();

private:
    void acceptLoop();
    void serve(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::map<std::string, Route> routes_;
    std::map<std::string, std::map<std::string, std::string>> lastHeaders_;
    std::map<std::string, int> counts_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

} // namespace vesk::testing
