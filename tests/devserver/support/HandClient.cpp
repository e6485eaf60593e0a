/*
 * Drives a WebSocket one step at a time, so that a test can stop, send raw bytes or watch for a
 * close at any point. Each network step after connecting is an asynchronous Beast or Asio
 * operation that bounded runs to its end on the client's own io_context, which makes the methods
 * blocking but limited in time. The steps build on each other: upgrade, then hello, then the
 * answer and its result, which handshake does in one go.
 */
#include "devserver/support/HandClient.hpp"

#include "vesk/data/MessageCodec.hpp"

#include <boost/asio/write.hpp>
#include <poll.h>

namespace vesk::devserver::test {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

constexpr std::chrono::seconds OPERATION_DEADLINE{10};

// Runs one asynchronous operation to its end, cancelled at the deadline.
template <class Start>
beast::error_code bounded(asio::io_context& io, tcp::socket& socket, Start start)
{
    std::optional<beast::error_code> result;
    // The trailing pack lets one handler serve operations that report only an error and those that
    // also report a byte count.
    start([&result](beast::error_code error, auto&&...) { result = error; });
    // An io_context that has run out of work stays stopped until restart, so without this the next
    // operation would not run.
    io.restart();
    io.run_for(OPERATION_DEADLINE);
    if (!result) {
        beast::error_code ignored;
        socket.cancel(ignored);
        io.restart();
        // Runs the cancelled operation's handler now, while the local result that it refers to
        // still exists.
        io.run();
        return asio::error::timed_out;
    }
    return *result;
}

} // namespace

HandClient::HandClient(std::uint16_t port, const Options& options) : ws_(io_), path_(options.path)
{
    auto& socket = ws_.next_layer();
    socket.open(tcp::v4());
    // Set before connecting, because TCP settles its window scaling during the connection's
    // opening.
    if (options.receiveBuffer > 0) {
        socket.set_option(asio::socket_base::receive_buffer_size(options.receiveBuffer));
    }
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    fd_ = socket.native_handle();
    ws_.binary(true);
}

int HandClient::upgrade()
{
    beast::websocket::response_type response;
    (void)bounded(io_, ws_.next_layer(),
                  [&](auto handler) { ws_.async_handshake(response, "127.0.0.1", path_, handler); });
    // The error is dropped because a refusal such as 404 is also an error to Beast, while the
    // response still holds the status.
    return response.result_int();
}

std::optional<native::ws::Nonce> HandClient::hello()
{
    const auto message = receive();
    return message ? native::ws::decodeHello(*message) : std::nullopt;
}

bool HandClient::handshake(const native::ws::Uiid& uiid, const std::vector<std::uint8_t>& key)
{
    if (upgrade() != 101) {
        return false;
    }
    const auto nonce = hello();
    // The MAC is made from the key, the nonce just received and the uiid, so an answer fits one
    // connection only.
    if (!nonce || !send(native::ws::encodeAnswer({uiid, native::ws::handshakeMac(key, *nonce, uiid)}))) {
        return false;
    }
    const auto result = receive();
    const auto decoded = result ? native::ws::decodeResult(*result) : std::nullopt;
    return decoded && decoded->accepted;
}

bool HandClient::send(std::span<const std::uint8_t> message)
{
    return !bounded(io_, ws_.next_layer(), [&](auto handler) {
        ws_.async_write(asio::buffer(message.data(), message.size()), handler);
    });
}

bool HandClient::sendRequest(std::int32_t seq, const data::Message& request)
{
    return send(native::ws::encodeFrame(seq, request.cmd(), data::encodeMessage(request)));
}

bool HandClient::sendRaw(std::span<const std::uint8_t> bytes)
{
    // Writes below the WebSocket layer, without framing or masking, so the caller supplies any
    // frame header itself.
    return !bounded(io_, ws_.next_layer(), [&](auto handler) {
        asio::async_write(ws_.next_layer(), asio::buffer(bytes.data(), bytes.size()), handler);
    });
}

std::optional<native::ws::Bytes> HandClient::receive()
{
    // async_read appends to the buffer, so an earlier message would otherwise precede this one.
    buffer_.clear();
    if (bounded(io_, ws_.next_layer(), [&](auto handler) { ws_.async_read(buffer_, handler); })) {
        return std::nullopt;
    }
    const auto* data = static_cast<const std::uint8_t*>(buffer_.cdata().data());
    return native::ws::Bytes(data, data + buffer_.size());
}

std::shared_ptr<data::Message> HandClient::receiveReply()
{
    // A failed read or an undecodable frame gives nullptr, as the missing value is passed along.
    const auto message = receive();
    const auto frame = message ? native::ws::decodeFrame(*message) : std::nullopt;
    return frame ? data::decodeMessage(frame->body) : nullptr;
}

bool HandClient::closedWithin(std::chrono::milliseconds deadline) const
{
    // POLLRDHUP comes with the server's FIN, POLLHUP and POLLERR with its reset; data that waits
    // unread does not count.
    pollfd watched{fd_, POLLRDHUP, 0};
    // poll returns 0 at the deadline and -1 on failure, and both count as not closed. It reports
    // POLLHUP and POLLERR without being asked for them.
    return ::poll(&watched, 1, static_cast<int>(deadline.count())) == 1;
}

} // namespace vesk::devserver::test
