#include "devserver/net/GameSocket.hpp"

#include "devserver/Log.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vesk::devserver {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::awaitable;
using asio::use_awaitable;

// The handshake answer's size, the largest message a socket may send before it is checked.
const std::size_t ANSWER_SIZE = native::ws::encodeAnswer({}).size();
// A read buffer keeps at most this much memory between messages.
constexpr std::size_t KEPT_READ_BUFFER = 64 * 1024;

std::span<const std::uint8_t> bytesOf(const beast::flat_buffer& buffer)
{
    return {static_cast<const std::uint8_t*>(buffer.cdata().data()), buffer.size()};
}

} // namespace

GameSocket::GameSocket(beast::tcp_stream stream, const Context& context, std::uint64_t connection)
    : ws_(detail::AbruptStream(std::move(stream))), context_(context), wake_(ws_.get_executor()),
      deadline_(ws_.get_executor())
{
    peer_.connection = connection;
    ws_.binary(true);
}

awaitable<void> GameSocket::run(Upgrade upgrade)
{
    try {
        if (co_await handshake(upgrade)) {
            asio::co_spawn(ws_.get_executor(), writeReplies(shared_from_this()), asio::detached);
            co_await readRequests();
        }
    } catch (const boost::system::system_error&) {
        // Closed by the peer, a deadline, a limit or an admin fault.
    } catch (const std::exception& error) {
        logLine(std::string("game socket failed: ") + error.what());
    }
    if (admitted_) {
        context_.game.closed(peer_);
    }
    close();
}

awaitable<bool> GameSocket::handshake(const Upgrade& upgrade)
{
    arm(context_.limits.handshakeTimeout, "a handshake that did not finish in time");
    ws_.read_message_max(ANSWER_SIZE);
    co_await ws_.async_accept(upgrade, use_awaitable);
    const auto nonce = native::ws::randomNonce();
    // Named buffers only: g++ 12 mishandles temporaries inside co_await expressions.
    const auto hello = native::ws::encodeHello(nonce);
    co_await ws_.async_write(asio::buffer(hello), use_awaitable);
    beast::flat_buffer buffer;
    co_await ws_.async_read(buffer, use_awaitable);
    const auto answer = native::ws::decodeAnswer(bytesOf(buffer));
    if (!answer) {
        co_await refuse("malformed handshake answer; closing");
        co_return false;
    }
    peer_.uiid = answer->uiid;
    const auto expected = native::ws::handshakeMac(context_.key, nonce, answer->uiid);
    const auto playerId = native::ws::macEquals(expected, answer->mac) && !context_.refuseHandshakes
                              ? context_.game.admit(peer_)
                              : std::nullopt;
    if (!playerId) {
        co_await refuse("handshake refused");
        co_return false;
    }
    const auto accepted = native::ws::encodeResult({true, *playerId});
    co_await ws_.async_write(asio::buffer(accepted), use_awaitable);
    disarm();
    admitted_ = true;
    ws_.read_message_max(native::ws::MAX_FRAME_SIZE);
    co_return true;
}

awaitable<void> GameSocket::refuse(const char* why)
{
    logLine(why);
    const auto refused = native::ws::encodeResult({false, ""});
    co_await ws_.async_write(asio::buffer(refused), use_awaitable);
}

awaitable<void> GameSocket::readRequests()
{
    beast::flat_buffer buffer;
    native::ws::Frame frame;
    for (;;) {
        buffer.clear();
        if (buffer.capacity() > KEPT_READ_BUFFER) {
            buffer.shrink_to_fit();
        }
        co_await ws_.async_read(buffer, use_awaitable);
        if (!native::ws::decodeFrameInto(bytesOf(buffer), frame)) {
            logLine("frame shorter than its envelope; closing");
            co_return;
        }
        for (const auto& reply : context_.game.handle(peer_, frame)) {
            if (!enqueue(reply)) {
                co_return;
            }
        }
    }
}

bool GameSocket::enqueue(const Outgoing& reply)
{
    if (closed_) {
        return false;
    }
    auto bytes = native::ws::encodeFrame(reply.frame.seq, reply.frame.no, reply.frame.body);
    if (!unsent_.empty()) {
        queuedBytes_ += bytes.size();
    }
    unsent_.push_back({std::move(bytes), reply.delay});
    if (queuedBytes_ > context_.limits.maxUnsentBytes) {
        logLine("closing a game socket that leaves " + std::to_string(queuedBytes_) +
                " bytes of replies unread");
        abort();
        return false;
    }
    wake_.cancel();
    return true;
}

awaitable<void> GameSocket::writeReplies(std::shared_ptr<GameSocket> self)
{
    try {
        while (!self->closed_) {
            if (self->unsent_.empty()) {
                self->wake_.expires_at(asio::steady_timer::time_point::max());
                boost::system::error_code woken;
                co_await self->wake_.async_wait(asio::redirect_error(use_awaitable, woken));
                continue;
            }
            // Deque elements stay in place while others are added behind them.
            const Pending& next = self->unsent_.front();
            if (next.delay.count() > 0) {
                asio::steady_timer delay(self->ws_.get_executor(), next.delay);
                co_await delay.async_wait(use_awaitable);
            }
            self->arm(self->context_.limits.writeTimeout, "a reply write that stalled");
            co_await self->ws_.async_write(asio::buffer(next.bytes), use_awaitable);
            self->disarm();
            self->unsent_.pop_front();
            if (!self->unsent_.empty()) {
                self->queuedBytes_ -= self->unsent_.front().bytes.size();
            }
        }
    } catch (const boost::system::system_error&) {
        // The socket closed under the write.
    } catch (const std::exception& error) {
        logLine(std::string("game socket writer failed: ") + error.what());
        self->abort();
    }
}

void GameSocket::arm(std::chrono::milliseconds timeout, const char* what)
{
    const auto generation = ++deadlineGeneration_;
    deadline_.expires_after(timeout);
    deadline_.async_wait([weak = weak_from_this(), generation, what](boost::system::error_code ec) {
        const auto self = weak.lock();
        if (ec || !self || self->deadlineGeneration_ != generation || self->closed_) {
            return;
        }
        logLine(std::string("closing a game socket after ") + what);
        self->abort();
    });
}

void GameSocket::disarm()
{
    ++deadlineGeneration_;
    deadline_.cancel();
}

void GameSocket::abort()
{
    if (closed_) {
        return;
    }
    auto& socket = beast::get_lowest_layer(ws_).socket();
    boost::system::error_code ignored;
    // A reset drops what the peer has not read at once, instead of keeping it queued.
    socket.set_option(asio::socket_base::linger(true, 0), ignored);
    close();
}

void GameSocket::close()
{
    closed_ = true;
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    disarm();
    wake_.cancel();
}

} // namespace vesk::devserver
