#pragma once
// A bare synchronous game socket for the devserver benchmarks: our handshake for one device, then
// frames out and in one call at a time, so that a benchmark can pipeline or never read.

#include "native/nativeutil/ws/WsWire.hpp"
#include "vesk/data/MessageCodec.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vesk::bench {

inline native::ws::Uiid benchDevice(std::uint32_t n)
{
    native::ws::Uiid uiid{0x5B, 0xE4};
    for (int i = 0; i < 4; ++i) {
        uiid[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
    }
    return uiid;
}

class BenchSocket {
public:
    struct Options {
        // The socket's receive buffer in bytes; 0 keeps the system's.
        int receiveBuffer = 0;
    };

    BenchSocket(std::uint16_t port, const native::ws::Uiid& uiid, const std::vector<std::uint8_t>& key)
        : BenchSocket(port, uiid, key, Options{})
    {
    }
    BenchSocket(std::uint16_t port, const native::ws::Uiid& uiid, const std::vector<std::uint8_t>& key,
                const Options& options)
        : ws_(io_)
    {
        auto& socket = ws_.next_layer();
        socket.open(boost::asio::ip::tcp::v4());
        if (options.receiveBuffer > 0) {
            socket.set_option(boost::asio::socket_base::receive_buffer_size(options.receiveBuffer));
        }
        socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
        ws_.handshake("127.0.0.1", "/game");
        ws_.binary(true);
        const auto hello = native::ws::decodeHello(read());
        ws_.write(boost::asio::buffer(
            native::ws::encodeAnswer({uiid, native::ws::handshakeMac(key, *hello, uiid)})));
        (void)read();
    }
    BenchSocket(const BenchSocket&) = delete;
    BenchSocket& operator=(const BenchSocket&) = delete;

    void send(std::int32_t seq, const data::Message& request)
    {
        ws_.write(
            boost::asio::buffer(native::ws::encodeFrame(seq, request.cmd(), data::encodeMessage(request))));
    }
    // False once the devserver has closed the socket.
    [[nodiscard]] bool trySend(std::span<const std::uint8_t> frame)
    {
        boost::beast::error_code error;
        ws_.write(boost::asio::buffer(frame.data(), frame.size()), error);
        return !error;
    }
    [[nodiscard]] std::optional<native::ws::Frame> receive() { return native::ws::decodeFrame(read()); }
    [[nodiscard]] std::shared_ptr<data::Message> call(std::int32_t seq, const data::Message& request)
    {
        send(seq, request);
        const auto reply = receive();
        return reply ? data::decodeMessage(reply->body) : nullptr;
    }
    // Ends a blocked send or receive from another thread.
    void abort()
    {
        boost::system::error_code ignored;
        ws_.next_layer().shutdown(boost::asio::socket_base::shutdown_both, ignored);
    }

private:
    std::span<const std::uint8_t> read()
    {
        buffer_.clear();
        ws_.read(buffer_);
        return {static_cast<const std::uint8_t*>(buffer_.cdata().data()), buffer_.size()};
    }

    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
    boost::beast::flat_buffer buffer_;
};

} // namespace vesk::bench
