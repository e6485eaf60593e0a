/*
 * Runs one WebSocket connection: run() does the handshake, loops reading frames and closes the TCP
 * socket at the end. Replies from the game handler go through enqueue() into unsent_, which a
 * chain of callbacks empties: writeNext() starts the first one, written() removes it and calls
 * writeNext() again. Reader, writer and timers share their flags without a lock, so they must all
 * run on the one I/O thread. Closing sets closed_ and makes pending operations fail, which is how
 * the read loop and the timers learn of it.
 */
#include "devserver/net/GameSocket.hpp"

#include "devserver/Log.hpp"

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
    : ws_(detail::AbruptStream(std::move(stream))), context_(context), handshakeDeadline_(ws_.get_executor()),
      writeWatch_(ws_.get_executor()), delay_(ws_.get_executor())
{
    peer_.connection = connection;
    ws_.binary(true);
    // Each reply goes out as one frame in one write.
    ws_.auto_fragment(false);
}

awaitable<void> GameSocket::run(Upgrade upgrade)
{
    try {
        if (co_await handshake(upgrade)) {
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
    // When this fires, abort() makes the pending operation throw, which ends run(). The timer
    // holds only a weak pointer, so it does not prolong the socket's life.
    handshakeDeadline_.expires_after(context_.limits.handshakeTimeout);
    handshakeDeadline_.async_wait([weak = weak_from_this()](const boost::system::error_code& ec) {
        const auto self = weak.lock();
        if (!ec && self && !self->admitted_ && !self->closed_) {
            logLine("closing a game socket whose handshake did not finish in time");
            self->abort();
        }
    });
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
    // admit() is asked only after the MAC matches and while handshakes are not being refused. A
    // wrong MAC, the refuse flag and an empty result from admit() all lead to the same refusal.
    const auto playerId = native::ws::macEquals(expected, answer->mac) && !context_.refuseHandshakes
                              ? context_.game.admit(peer_)
                              : std::nullopt;
    if (!playerId) {
        co_await refuse("handshake refused");
        co_return false;
    }
    const auto accepted = native::ws::encodeResult({true, *playerId});
    co_await ws_.async_write(asio::buffer(accepted), use_awaitable);
    handshakeDeadline_.cancel();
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
        // clear() keeps the capacity, and shrink_to_fit() on an empty buffer frees it, so the
        // order matters: a buffer grown to 100 KiB is released, one of 64 KiB is reused.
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
    // The reply at the front is not counted. Replies of 300, 200 and 100 bytes bring queuedBytes_
    // to 0, 200 and 300; once the first is written, the 200 of the new front come off and leave
    // 100.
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
    writeNext();
    return true;
}

void GameSocket::writeNext()
{
    // Beast allows one write at a time on a stream. writing_ stays set through the delay and the
    // write, so an enqueue() meanwhile only adds to the deque.
    if (writing_ || closed_ || unsent_.empty()) {
        return;
    }
    writing_ = true;
    const auto delay = unsent_.front().delay;
    if (delay.count() == 0) {
        startWrite();
        return;
    }
    // The delay runs from when the reply reaches the front and holds back those behind it: two
    // replies of 100 ms each leave after about 100 and 200 ms.
    delay_.expires_after(delay);
    delay_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
        if (ec || self->closed_) {
            self->writing_ = false;
            return;
        }
        self->startWrite();
    });
}

void GameSocket::startWrite()
{
    writeInFlight_ = true;
    // Set before watchWrite(), which works out its expiry from it.
    writeStarted_ = Clock::now();
    watchWrite();
    // Deque elements stay in place while others are added behind them.
    ws_.async_write(asio::buffer(unsent_.front().bytes),
                    [self = shared_from_this()](const boost::system::error_code& failed, std::size_t) {
                        self->written(failed);
                    });
}

void GameSocket::written(const boost::system::error_code& failed)
{
    writing_ = false;
    writeInFlight_ = false;
    if (failed) {
        abort();
        return;
    }
    // The entry had to stay until now because the write was reading from its bytes.
    unsent_.pop_front();
    if (!unsent_.empty()) {
        queuedBytes_ -= unsent_.front().bytes.size();
    }
    writeNext();
}

void GameSocket::watchWrite()
{
    if (watching_) {
        return;
    }
    // One wait serves many writes. With a limit of 10 s, a write begun at 0 s sets it for 10 s; if
    // that write ends and another begins at 8 s, the timer fires at 10 s, finds the newer start
    // and is set again for 18 s.
    watching_ = true;
    writeWatch_.expires_at(writeStarted_ + context_.limits.writeTimeout);
    writeWatch_.async_wait([weak = weak_from_this()](const boost::system::error_code& ec) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->watching_ = false;
        if (ec || self->closed_ || !self->writeInFlight_) {
            return;
        }
        if (Clock::now() >= self->writeStarted_ + self->context_.limits.writeTimeout) {
            logLine("closing a game socket whose reply write stalled");
            self->abort();
            return;
        }
        self->watchWrite();
    });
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
    // Pending reads and writes complete with an error later, not inside this call. A second call
    // does no harm, as happens when run() ends after abort().
    closed_ = true;
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    handshakeDeadline_.cancel();
    writeWatch_.cancel();
    delay_.cancel();
}

} // namespace vesk::devserver
