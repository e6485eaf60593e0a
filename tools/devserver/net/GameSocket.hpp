#pragma once
// One game socket from its upgrade to its close. The handshake finishes within its deadline, and
// until the answer is checked no message may be larger than the answer. Then requests are read
// and handled in turn while a writer of its own sends the replies, so that a peer that does not
// read holds up nobody else: it is closed once its unsent replies pass their limit or a write
// stalls past its deadline. An admitted socket is never closed for being idle.

#include "devserver/net/Server.hpp"
#include "devserver/net/ServerLimits.hpp"
#include "devserver/net/detail/AbruptStream.hpp"

// Boost 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <deque>
#include <memory>

namespace vesk::devserver {

class GameSocket : public std::enable_shared_from_this<GameSocket> {
public:
    // What every game socket of one listener shares; it outlives them.
    struct Context {
        const std::vector<std::uint8_t>& key;
        IGameHandler& game;
        const ServerLimits& limits;
        const std::atomic<bool>& refuseHandshakes;
    };
    using Upgrade = boost::beast::http::request<boost::beast::http::string_body>;

    GameSocket(boost::beast::tcp_stream stream, const Context& context, std::uint64_t connection);
    GameSocket(const GameSocket&) = delete;
    GameSocket& operator=(const GameSocket&) = delete;

    // Answers the upgrade and runs the socket until it closes; the caller keeps it alive meanwhile.
    boost::asio::awaitable<void> run(Upgrade upgrade);
    // Closes the socket at once, unsent replies and all.
    void abort();
    // Closes the socket as the peer would see an orderly end.
    void close();

private:
    struct Pending {
        native::ws::Bytes bytes;
        std::chrono::milliseconds delay;
    };
    using Clock = std::chrono::steady_clock;

    boost::asio::awaitable<bool> handshake(const Upgrade& upgrade);
    boost::asio::awaitable<void> refuse(const char* why);
    boost::asio::awaitable<void> readRequests();
    [[nodiscard]] bool enqueue(const Outgoing& reply);
    // The writer: one reply at a time, from enqueue and from each finished write.
    void writeNext();
    void startWrite();
    void written(const boost::system::error_code& failed);
    // Closes the socket once the write under way is older than the write deadline.
    void watchWrite();

    boost::beast::websocket::stream<detail::AbruptStream> ws_;
    const Context context_;
    Peer peer_;
    bool admitted_ = false;
    bool closed_ = false;
    std::deque<Pending> unsent_;
    // Bytes of unsent_ behind its first reply, the one being written.
    std::size_t queuedBytes_ = 0;
    // Busy with the first reply: waiting out its delay or writing it.
    bool writing_ = false;
    bool writeInFlight_ = false;
    Clock::time_point writeStarted_;
    bool watching_ = false;
    boost::asio::steady_timer handshakeDeadline_;
    boost::asio::steady_timer writeWatch_;
    boost::asio::steady_timer delay_;
};

} // namespace vesk::devserver
