#include "engine/app/HttpClient.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vesk::engine {
namespace {

using namespace std::chrono_literals;

// A loopback HTTP server that records each request and answers with a fixed reply, or holds the
// connection open without answering.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string reply, bool answer = true) : reply_(std::move(reply)), answer_(answer)
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listen_, 8);
        socklen_t length = sizeof address;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer()
    {
        stopping_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        thread_.join();
        ::close(listen_);
        for (const int fd : held_) {
            ::close(fd);
        }
    }

    [[nodiscard]] std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    [[nodiscard]] std::vector<std::string> requests() const
    {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    // Blocks until a request has come in.
    void waitForRequest()
    {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return !requests_.empty(); });
    }

private:
    void serve()
    {
        while (!stopping_) {
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            std::string request = readRequest(fd);
            {
                const std::lock_guard lock(mutex_);
                requests_.push_back(std::move(request));
            }
            arrived_.notify_all();
            if (answer_) {
                ::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
                ::close(fd);
            } else {
                held_.push_back(fd);
            }
        }
    }

    static std::string readRequest(int fd)
    {
        std::string data;
        char buffer[4096];
        std::optional<std::size_t> total;
        while (!total || data.size() < *total) {
            const auto n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            data.append(buffer, static_cast<std::size_t>(n));
            const auto end = data.find("\r\n\r\n");
            if (!total && end != std::string::npos) {
                std::size_t length = 0;
                if (const auto at = data.find("Content-Length: "); at != std::string::npos && at < end) {
                    length = std::stoul(data.substr(at + 16));
                }
                total = end + 4 + length;
            }
        }
        return data;
    }

    std::string reply_;
    bool answer_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> requests_;
    std::vector<int> held_;
};

// Dispatches until the callbacks of all sent requests have run, at most about 10 s.
void finishAll(HttpClient& client)
{
    for (int i = 0; i < 100 && client.pending() > 0; ++i) {
        client.waitForCompletion(100ms);
        client.dispatchCompletions();
    }
}

TEST(HttpClientTest, FormPostCarriesEncodedFieldsAndUserAgent)
{
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    HttpClient client;
    std::optional<HttpResponse> response;
    client.postForm(server.url("/collect"), {{"v", "1"}, {"dp", "ホーム screen&x=1"}},
                    "Mozilla/5.0 (Linux; Test)", [&](const HttpResponse& r) { response = r; });
    finishAll(client);
    ASSERT_TRUE(response.has_value());
    EXPECT_TRUE(response->answered()) << response->error;
    EXPECT_EQ(response->status, 200);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("POST /collect HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(requests[0].find("User-Agent: Mozilla/5.0 (Linux; Test)\r\n"), std::string::npos);
    EXPECT_NE(requests[0].find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_NE(requests[0].find("\r\n\r\nv=1&dp=%E3%83%9B%E3%83%BC%E3%83%A0+screen%26x%3D1"),
              std::string::npos);
}

TEST(HttpClientTest, GetReturnsStatusBodyAndHeaders)
{
    LoopbackServer server(
        "HTTP/1.1 404 Not Found\r\nETag: \"abc\"\r\nContent-Length: 4\r\nConnection: close\r\n\r\nnope");
    HttpClient client;
    std::optional<HttpResponse> response;
    client.get(server.url("/config"), [&](const HttpResponse& r) { response = r; });
    EXPECT_EQ(client.dispatchCompletions(), 0u); // sending never waits for the answer
    finishAll(client);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, 404);
    EXPECT_EQ(response->body, "nope");
    ASSERT_NE(response->header("etag"), nullptr);
    EXPECT_EQ(*response->header("etag"), "\"abc\"");
}

TEST(HttpClientTest, RequestsThatCannotStartReportTheirReason)
{
    std::vector<std::string> logged;
    HttpClient client({.log = [&](const std::string& line) { logged.push_back(line); }});
    std::vector<std::string> errors;
    const auto record = [&](const HttpResponse& r) { errors.push_back(r.error); };
    client.get("ftp://127.0.0.1/file", record);
    client.get("file:///etc/passwd", record);
    HttpRequest injected;
    injected.url = "http://127.0.0.1:1/";
    injected.headers = {{"X-A", "1\r\nX-B: 2"}};
    client.send(injected, record);
    finishAll(client);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "unsupported address (http and https only)");
    EXPECT_EQ(errors[2], "malformed header X-A");
    // Without a callback the reason goes to the log, with the address cut before its query.
    client.postForm("gopher://host/collect?cid=secret", {{"a", "b"}});
    EXPECT_EQ(logged,
              (std::vector<std::string>{
                  "HTTP POST gopher://host/collect failed: unsupported address (http and https only)"}));
}

TEST(HttpClientTest, RefusedConnectionIsAFailureNotAnAnswer)
{
    int port = 0;
    {
        LoopbackServer closed("");
        port = std::stoi(closed.url("").substr(17));
    }
    HttpClient client;
    std::optional<HttpResponse> response;
    client.get("http://127.0.0.1:" + std::to_string(port) + "/",
               [&](const HttpResponse& r) { response = r; });
    finishAll(client);
    ASSERT_TRUE(response.has_value());
    EXPECT_FALSE(response->answered());
    EXPECT_EQ(response->status, 0);
}

TEST(HttpClientTest, DestroyingTheClientAbandonsRequestsInFlight)
{
    LoopbackServer server("", false);
    bool called = false;
    {
        HttpClient client;
        client.get(server.url("/slow"), [&](const HttpResponse&) { called = true; });
        server.waitForRequest();
    }
    EXPECT_FALSE(called);
}

TEST(HttpClientTest, RedactKeepsSchemeHostAndPathOnly)
{
    EXPECT_EQ(HttpClient::redact("https://user:pw@host:8443/collect?tid=1#x"), "https://host:8443/collect");
    EXPECT_EQ(HttpClient::redact("http://host/a@b"), "http://host/a@b");
    EXPECT_EQ(HttpClient::encodeForm({{"a b", "c~d"}, {"", ""}}), "a+b=c~d&=");
}

} // namespace
} // namespace vesk::engine
