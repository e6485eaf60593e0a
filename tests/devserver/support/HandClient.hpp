#pragma once
// A game socket driven step by step, for tests of clients that misbehave: a plain TCP connection,
// then the upgrade, the handshake and frames when asked, whole or in part. Reads and waits are
// bounded in real time, since the devserver runs on real sockets.

#include "native/nativeutil/ws/WsWire.hpp"
#include "vesk/data/Message.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace vesk::devserver::test {

class HandClient {
public:
    struct Options {
        // The socket's receive buffer in bytes; 0 keeps the system's.
        int receiveBuffer = 0;
        std::string path = "/game";
    };

    // Connects, and sends nothing yet.
    HandClient(std::uint16_t port, const Options& options);
    explicit HandClient(std::uint16_t port) : HandClient(port, Options{}) {}

    // The WebSocket upgrade: the answer's HTTP status (101 when upgraded), 0 when none came.
    int upgrade();
    // After the upgrade: the server's hello.
    [[nodiscard]] std::optional<native::ws::Nonce> hello();
    // The whole handshake for a device; true when the server accepts it.
    [[nodiscard]] bool handshake(const native::ws::Uiid& uiid, const std::vector<std::uint8_t>& key);

    // False once the server has closed the connection.
    [[nodiscard]] bool send(std::span<const std::uint8_t> message);
    [[nodiscard]] bool sendRequest(std::int32_t seq, const data::Message& request);
    // Bytes as they are, past the WebSocket framing.
    [[nodiscard]] bool sendRaw(std::span<const std::uint8_t> bytes);
    // The next message; nothing when the connection closes or none comes within 10 s.
    [[nodiscard]] std::optional<native::ws::Bytes> receive();
    [[nodiscard]] std::shared_ptr<data::Message> receiveReply();

    // Waits until the server has closed or reset the connection; false at the deadline.
    [[nodiscard]] bool closedWithin(std::chrono::milliseconds deadline) const;
    [[nodiscard]] bool open() const { return !closedWithin(std::chrono::milliseconds(0)); }

private:
    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
    boost::beast::flat_buffer buffer_;
    std::string path_;
    int fd_ = -1;
};

} // namespace vesk::devserver::test
