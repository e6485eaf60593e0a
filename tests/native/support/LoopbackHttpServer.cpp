#include "native/support/LoopbackHttpServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace vesk::testing {
namespace {

// The port stays zero in the address, so the kernel picks a free one; getsockname then reads back
// which.
int bindLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("loopback bind failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Loops because send may take only part of the data. A client that has gone away ends the loop
// quietly, and MSG_NOSIGNAL keeps that from raising SIGPIPE.
void sendAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t sent = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) {
            return;
        }
        done += static_cast<std::size_t>(sent);
    }
}

std::string lower(std::string text)
{
    for (char& c : text) {
        // tolower is undefined for negative values, so a char above 127 must pass through unsigned
        // char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Strips '\r' too, because lines are split at '\n' only. Text of nothing but blanks gives an empty
// string.
std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    const auto last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    listenFd_ = bindLoopback(port_);
    ::listen(listenFd_, 64);
    // Started last, since the thread uses listenFd_ at once. The port is already known by then, so
    // url works as soon as the constructor returns.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Set before the shutdown, because acceptLoop takes a failed accept as the end only when this
    // flag is up and otherwise tries again.
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    ::close(listenFd_);
    stopped_.notify_all();
    // The acceptor is joined first. After that nothing adds to connections_, so the loop can walk
    // it without the lock.
    acceptor_.join();
    for (auto& connection : connections_) {
        connection.join();
    }
}

void LoopbackHttpServer::route(const std::string& path, Route route)
{
    const std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

std::string LoopbackHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// The name must be given in lower case, as serve stores header names that way.
std::optional<std::string> LoopbackHttpServer::lastHeader(const std::string& path,
                                                          const std::string& name) const
{
    const std::lock_guard lock(mutex_);
    const auto request = lastHeaders_.find(path);
    if (request == lastHeaders_.end()) {
        return std::nullopt;
    }
    const auto header = request->second.find(name);
    return header == request->second.end() ? std::nullopt : std::optional(header->second);
}

// Counts requests for paths without a route as well, since serve counts before it looks the route
// up.
int LoopbackHttpServer::requestCount(const std::string& path) const
{
    const std::lock_guard lock(mutex_);
    const auto found = counts_.find(path);
    return found == counts_.end() ? 0 : found->second;
}

// Binds a port to learn a free number and releases it without listening, so a connection there is
// refused unless another process takes the port meanwhile.
int LoopbackHttpServer::closedPort()
{
    int port = 0;
    const int fd = bindLoopback(port);
    ::close(fd);
    return port;
}

void LoopbackHttpServer::acceptLoop()
{
    while (!stopping_) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_) {
                return;
            }
            continue;
        }
        const std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

void LoopbackHttpServer::serve(int fd)
{
    std::string request;
    char buffer[4096];
    // Reads up to the blank line that ends the headers. A request body is not interpreted.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    std::istringstream lines(request.substr(0, request.find("\r\n\r\n")));
    std::string method;
    std::string path;
    lines >> method >> path;
    std::map<std::string, std::string> headers;
    std::string line;
    // Drops the rest of the request line, the HTTP version, so that the loop starts at the first
    // header.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            headers[lower(line.substr(0, colon))] = trim(line.substr(colon + 1));
        }
    }
    Route route{404, "not found", std::nullopt, false, std::nullopt};
    {
        const std::lock_guard lock(mutex_);
        lastHeaders_[path] = headers;
        ++counts_[path];
        if (const auto found = routes_.find(path); found != routes_.end()) {
            // Copies the route, so the response is sent without holding the lock and a later
            // change of the route does not affect it.
            route = found->second;
        }
    }
    const auto ifNoneMatch = headers.find("if-none-match");
    // Compares the tags as exact strings; a match turns the response into a 304 with an empty
    // body.
    const bool notModified = route.etag && ifNoneMatch != headers.end() && ifNoneMatch->second == *route.etag;
    const int status = notModified ? 304 : route.status;
    const std::string body = notModified ? std::string() : route.body;
    std::string response = "HTTP/1.1 " + std::to_string(status) + " Status\r\nConnection: close\r\n";
    if (route.etag) {
        response += "ETag: " + *route.etag + "\r\n";
    }
    if (route.location) {
        response += "Location: " + *route.location + "\r\n";
    }
    // Promises 100000 bytes, sends none and keeps the connection open until the server stops.
    // Returning earlier would close the socket and end the client's transfer instead of stalling
    // it.
    if (route.stall) {
        sendAll(fd, response + "Content-Length: 100000\r\n\r\n");
        std::unique_lock lock(mutex_);
        stopped_.wait(lock, [this] { return stopping_.load(); });
        return;
    }
    response += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    sendAll(fd, response + body);
}

} // namespace vesk::testing
