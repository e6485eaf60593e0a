#pragma once
// The devserver's listener on loopback: plain HTTP requests go to the HTTP handler, WebSocket
// upgrades on the game path run our handshake and then pass each frame to the command handler.
// Its limits and deadlines keep it serving whatever clients do; it stops only when told to.

#include "devserver/net/ServerLimits.hpp"
#include "native/nativeutil/ws/WsWire.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::devserver {

struct HttpRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;
};

// A body that the server sends piece by piece, from a file and with injected faults.
class IBodyStream {
public:
    enum class Step {
        Data,  // send the bytes in chunk
        Wait,  // wait for `wait`, then ask again
        Stall, // send nothing more until the peer leaves
        Cut,   // close the connection now
        End    // the body is complete
    };
    virtual ~IBodyStream() = default;
    [[nodiscard]] virtual std::uint64_t contentLength() const = 0;
    [[nodiscard]] virtual Step next(std::vector<char>& chunk, std::chrono::milliseconds& wait) = 0;
};

struct HttpResponse {
    int status = 200;
    std::map<std::string, std::string> headers;
    std::string body;
    // When set, the body is streamed from here (with its Content-Length) in place of `body`,
    // and the connection closes after it.
    std::shared_ptr<IBodyStream> stream;
};

// Who is on the other end of a game socket, once the handshake has checked it.
struct Peer {
    native::ws::Uiid uiid{};
    std::uint64_t connection = 0;
};

// A frame to send back, after an optional delay (an admin fault).
struct Outgoing {
    native::ws::Frame frame;
    std::chrono::milliseconds delay{0};
};

// What the server does with one socket; every call runs on the server's I/O thread.
class IGameHandler {
public:
    virtual ~IGameHandler() = default;
    // The player id text for the handshake result ("0" for none); nothing refuses the device.
    [[nodiscard]] virtual std::optional<std::string> admit(const Peer& peer) = 0;
    // The frames to send back for one request frame (replies and pushes, in order).
    [[nodiscard]] virtual std::vector<Outgoing> handle(const Peer& peer, const native::ws::Frame& frame) = 0;
    virtual void closed(const Peer& /*peer*/) {}
};

struct ServerOptions {
    std::uint16_t port = 0; // 0 picks a free one
    std::vector<std::uint8_t> key;
    std::function<HttpResponse(const HttpRequest&)> http;
    IGameHandler* game = nullptr;
    // Upgrades on any other path answer 404.
    std::string wsPath = "/game";
    ServerLimits limits;
};

class Server {
public:
    explicit Server(ServerOptions options);
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    [[nodiscard]] std::uint16_t port() const;
    // Runs the I/O loop on a thread of its own until stop() or destruction.
    void start();
    // Runs the I/O loop on the calling thread until stop(); throws on a fatal error.
    void run();
    void stop();
    // Closes every open game socket (an admin fault).
    void closeAllSockets();
    // Refuses the next handshakes while set (an admin fault).
    void setRefuseHandshakes(bool refuse);
    // Connections open now, HTTP and game sockets alike.
    [[nodiscard]] std::size_t openConnections();
    // The cap on open connections in force.
    [[nodiscard]] std::size_t maxConnections() const;
    // Runs fn on the I/O thread and waits for it.
    void sync(const std::function<void()>& fn);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vesk::devserver
