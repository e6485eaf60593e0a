#pragma once
// A small HTTP/1.1 listener on 127.0.0.1 (Boost.Beast) that records every request (method,
// target, headers, body) and answers each with one fixed response, for tests of code that sends.

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vesk::testing {

class LoopbackHttpListener {
public:
    struct Request {
        std::string method;
        std::string target;
        // Names in lower case.
        std::map<std::string, std::string> headers;
        std::string body;
    };

    LoopbackHttpListener();
    LoopbackHttpListener(const LoopbackHttpListener&) = delete;
    LoopbackHttpListener& operator=(const LoopbackHttpListener&) = delete;
    ~LoopbackHttpListener();

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string url(const std::string& path) const;
    void setResponse(int status, std::string body);

    // Blocks until `count` requests have arrived, or the timeout passes (false).
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout);
    [[nodiscard]] std::vector<Request> requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

} // namespace vesk::testing
