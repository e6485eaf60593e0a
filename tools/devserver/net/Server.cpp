/*
 * Accepts loopback TCP connections and runs each as a coroutine on one io_context, driven by a
 * thread of its own after start() or by the caller in run(). The accept loop spawns serve(), which
 * answers requests in turn until one gets a streamed body, which ends the connection, or asks for
 * an upgrade, which hands the stream to a GameSocket. Connection state has no lock because it
 * belongs to the thread that runs the loop; calls from other threads come in as posted work or
 * through atomics. The Server methods at the end only forward to Impl.
 */
#include "devserver/net/Server.hpp"

#include "devserver/Log.hpp"
#include "devserver/net/GameSocket.hpp"
#include "engine/app/Error.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <future>
#include <thread>

namespace vesk::devserver {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::awaitable;
using asio::use_awaitable;
using tcp = asio::ip::tcp;

// Bounds only the default cap; a maxConnections set in the limits may be higher.
constexpr std::size_t MOST_CONNECTIONS = 512;

HttpRequest toRequest(const http::request<http::string_body>& req)
{
    HttpRequest out{std::string(req.method_string()), std::string(req.target()), {}, req.body()};
    // Lower-casing makes "Content-Type" and "content-type" the same key. When a field occurs more
    // than once, its last value wins.
    for (const auto& field : req) {
        std::string name(field.name_string());
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        out.headers[name] = std::string(field.value());
    }
    return out;
}

std::string_view pathOf(std::string_view target)
{
    // Without a '?', find() returns npos and the whole target is kept; "/game?x=1" gives "/game".
    // The result points into the argument's memory.
    return target.substr(0, target.find('?'));
}

// Half the descriptor limit, at most MOST_CONNECTIONS.
std::size_t defaultMaxConnections()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return MOST_CONNECTIONS;
    }
    // A limit of 1024 gives 512, and one of 256 gives 128. The floor of 1 matters for a limit of 0
    // or 1, where a cap of 0 would turn every connection away.
    return std::clamp<std::size_t>(limit.rlim_cur / 2, 1, MOST_CONNECTIONS);
}

// Counts one open connection for as long as it lives.
class ConnectionSlot {
public:
    explicit ConnectionSlot(std::size_t& open) : open_(open) { ++open_; }
    // A copy would count down a second time for a single count up.
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;
    ~ConnectionSlot() { --open_; }

private:
    std::size_t& open_;
};

// Logs what ended a connection's coroutine by throwing; the server goes on.
void logFailure(const std::exception_ptr& failure)
{
    // co_spawn also calls this when the coroutine ends normally, with a null pointer.
    if (!failure) {
        return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        logLine(std::string("connection failed: ") + error.what());
    } catch (...) {
        logLine("connection failed");
    }
}

} // namespace

class Server::Impl {
public:
    // The acceptor binds and listens here, so a port already in use throws from the constructor,
    // and port() gives the real number before the loop runs, even when port 0 was asked for.
    explicit Impl(ServerOptions options)
        : options_(std::move(options)),
          maxConnections_(options_.limits.maxConnections.value_or(defaultMaxConnections())),
          acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), options_.port))
    {
    }

    ~Impl() { stop(); }

    [[nodiscard]] std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
    [[nodiscard]] std::size_t maxConnections() const { return maxConnections_; }

    void start()
    {
        // Spawned before the loop runs, because io_.run() returns at once when it has no work.
        spawnAccept();
        thread_ = std::thread([this] {
            try {
                io_.run();
            } catch (const std::exception& error) {
                logLine(std::string("fatal: ") + error.what());
                std::abort();
            }
        });
    }

    void run()
    {
        spawnAccept();
        io_.run();
        // The accept loop has no normal end, so run() returning without stop() means that the work
        // ran out.
        if (!stopping_) {
            throw engine::Error("the I/O loop ended by itself");
        }
    }

    void stop()
    {
        // Set before the loop is stopped, so that run() finds it true when io_.run() returns.
        // After start(), call this from another thread, since the I/O thread cannot join itself. A
        // second call finds nothing left to join.
        stopping_ = true;
        io_.stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void closeAll()
    {
        // Posted because sockets_ belongs to the I/O thread; the caller goes on before the sockets
        // are closed. Plain HTTP connections are not in the list and stay open.
        asio::post(io_, [this] {
            for (const auto& weak : sockets_) {
                if (const auto socket = weak.lock()) {
                    socket->close();
                }
            }
            sockets_.clear();
        });
    }

    void setRefuse(bool refuse) { refuseHandshakes_ = refuse; }

    [[nodiscard]] std::size_t openConnections()
    {
        std::size_t open = 0;
        sync([&] { open = open_; });
        return open;
    }

    void sync(const std::function<void()>& fn)
    {
        // On the I/O thread, waiting would block the very loop that has to run fn, so fn is called
        // directly. The same happens when start() has not made a thread.
        if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) {
            fn();
            return;
        }
        std::promise<void> done;
        // Capturing by reference works because the caller blocks below until the promise is set.
        // An exception from fn goes to that caller instead of escaping into the I/O loop.
        asio::post(io_, [&] {
            try {
                fn();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
        done.get_future().get();
    }

private:
    // A failure of the accept loop itself is fatal: it ends the I/O loop with the error.
    void spawnAccept()
    {
        asio::co_spawn(io_, accept(), [](const std::exception_ptr& failure) {
            if (failure) {
                std::rethrow_exception(failure);
            }
        });
    }

    awaitable<void> accept()
    {
        for (;;) {
            // The error lands in this variable instead of being thrown, which would end the accept
            // loop and the server with it.
            boost::system::error_code failed;
            auto socket = co_await acceptor_.async_accept(asio::redirect_error(use_awaitable, failed));
            if (failed) {
                co_await backOff(failed);
                continue;
            }
            // A run of five failures gives two log lines: one at the first failure and this one
            // with the count.
            if (failedAccepts_ > 0) {
                logLine("accepting again after " + std::to_string(failedAccepts_) + " failed accepts");
                failedAccepts_ = 0;
            }
            if (open_ >= maxConnections_) {
                refuse(socket);
                continue;
            }
            // Taking a connection again re-arms the log line in refuse(), which is written once
            // for each spell at the cap.
            atCap_ = false;
            // Replies leave at once instead of waiting for the peer's delayed acknowledgement.
            boost::system::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            asio::co_spawn(io_, serve(std::move(socket)), logFailure);
        }
    }

    // Logs the first failure of a run, then waits a little before the next try.
    awaitable<void> backOff(const boost::system::error_code& failed)
    {
        if (failedAccepts_++ == 0) {
            // strerror rather than the category's virtual message(): out of descriptors, the
            // sanitizers' first check of a virtual call cannot run.
            logLine("accept failed (" + std::string(std::strerror(failed.value())) +
                    "); trying again every " + std::to_string(options_.limits.acceptBackoff.count()) + " ms");
        }
        // Out of descriptors, accept fails again immediately, so without a pause the loop would
        // spin. Only this coroutine waits; open connections are still served.
        asio::steady_timer timer(io_, options_.limits.acceptBackoff);
        boost::system::error_code ignored;
        co_await timer.async_wait(asio::redirect_error(use_awaitable, ignored));
    }

    void refuse(tcp::socket& socket)
    {
        if (!atCap_) {
            logLine("at the cap of " + std::to_string(maxConnections_) +
                    " open connections; closing new ones until one ends");
            atCap_ = true;
        }
        boost::system::error_code ignored;
        socket.set_option(asio::socket_base::linger(true, 0), ignored);
        socket.close(ignored);
    }

    awaitable<void> serve(tcp::socket socket)
    {
        // Held until the coroutine ends, which for an upgrade means as long as the game socket
        // runs.
        const ConnectionSlot slot(open_);
        beast::tcp_stream stream(std::move(socket));
        // Kept across requests because a read may already take in the start of the next one. The
        // parser, in contrast, serves a single message and is made anew each time.
        beast::flat_buffer buffer;
        try {
            for (;;) {
                http::request_parser<http::string_body> parser;
                parser.body_limit(options_.limits.maxHttpBody);
                // Also limits how long a kept-alive connection may sit idle, as the wait for the
                // next request is part of this read.
                stream.expires_after(options_.limits.httpRequestTimeout);
                co_await http::async_read(stream, buffer, parser, use_awaitable);
                auto req = parser.release();
                if (websocket::is_upgrade(req)) {
                    // The request deadline would otherwise stay on the stream; from here
                    // GameSocket's own timers apply.
                    stream.expires_never();
                    co_await upgrade(std::move(stream), std::move(req));
                    co_return;
                }
                // The handler runs on the I/O thread, so everything else waits until it returns.
                const auto response =
                    options_.http ? options_.http(toRequest(req)) : HttpResponse{404, {}, {}};
                if (response.stream) {
                    co_await streamBody(stream, response, req.version());
                    co_return;
                }
                co_await answer(stream, response, req.version(), req.keep_alive());
                if (!req.keep_alive()) {
                    co_return;
                }
            }
        } catch (const boost::system::system_error&) {
            // The peer went away or missed a deadline; nothing to answer.
        }
    }

    awaitable<void> answer(beast::tcp_stream& stream, const HttpResponse& response, unsigned version,
                           bool keepAlive)
    {
        http::response<http::string_body> res{static_cast<http::status>(response.status), version};
        for (const auto& [name, value] : response.headers) {
            res.set(name, value);
        }
        res.body() = response.body;
        res.keep_alive(keepAlive);
        // Comes after the body and the handler's headers, since it sets Content-Length from the
        // body's size.
        res.prepare_payload();
        stream.expires_after(options_.limits.writeTimeout);
        co_await http::async_write(stream, res, use_awaitable);
        if (!keepAlive) {
            boost::system::error_code ignored;
            stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    awaitable<void> upgrade(beast::tcp_stream stream, GameSocket::Upgrade req)
    {
        if (options_.game == nullptr ||
            pathOf(std::string_view(req.target().data(), req.target().size())) != options_.wsPath) {
            logLine("upgrade on " + std::string(req.target()) + " refused: not the game path");
            // Named: g++ 12 mishandles temporaries inside co_await expressions.
            const HttpResponse notFound{404, {}, "not found"};
            co_await answer(stream, notFound, req.version(), false);
            co_return;
        }
        // The context refers to members of Impl that are declared before io_, so they outlive the
        // sockets. Connection numbers start at 1, which leaves Peer's default of 0 unused.
        const GameSocket::Context context{options_.key, *options_.game, options_.limits, refuseHandshakes_};
        const auto socket = std::make_shared<GameSocket>(std::move(stream), context, ++connections_);
        // Ended sockets are dropped here, so the list does not grow with every connection ever
        // made.
        std::erase_if(sockets_, [](const auto& weak) { return weak.expired(); });
        sockets_.push_back(socket);
        // The local shared pointer keeps the socket alive during run(); sockets_ holds only weak
        // ones.
        co_await socket->run(std::move(req));
    }

    awaitable<void> streamBody(beast::tcp_stream& stream, const HttpResponse& response, unsigned version)
    {
        // An empty body type lets the header go out alone, with the length the stream reports; the
        // pieces follow as raw bytes.
        http::response<http::empty_body> head{static_cast<http::status>(response.status), version};
        for (const auto& [name, value] : response.headers) {
            head.set(name, value);
        }
        head.content_length(response.stream->contentLength());
        head.keep_alive(false);
        http::response_serializer<http::empty_body> serializer{head};
        stream.expires_after(options_.limits.writeTimeout);
        co_await http::async_write_header(stream, serializer, use_awaitable);
        std::vector<char> chunk;
        std::chrono::milliseconds wait{0};
        for (;;) {
            switch (response.stream->next(chunk, wait)) {
            case IBodyStream::Step::Data:
                // Renewed for each piece, so a long body may take longer than writeTimeout in
                // total.
                stream.expires_after(options_.limits.writeTimeout);
                co_await asio::async_write(stream, asio::buffer(chunk), use_awaitable);
                break;
            case IBodyStream::Step::Wait: {
                asio::steady_timer timer(io_, wait);
                co_await timer.async_wait(use_awaitable);
                break;
            }
            case IBodyStream::Step::Stall: {
                // Reads until the peer closes (which throws); nothing is sent meanwhile.
                stream.expires_never();
                char byte = 0;
                // Left only by an exception, so control does not fall through to Cut.
                for (;;) {
                    co_await stream.async_read_some(asio::buffer(&byte, 1), use_awaitable);
                }
            }
            case IBodyStream::Step::Cut:
                stream.socket().close();
                co_return;
            case IBodyStream::Step::End: {
                boost::system::error_code ec;
                stream.socket().shutdown(tcp::socket::shutdown_send, ec);
                co_return;
            }
            }
        }
    }

    // Declared first because maxConnections_ and acceptor_ are initialised from it.
    ServerOptions options_;
    const std::size_t maxConnections_;
    std::atomic<bool> refuseHandshakes_ = false;
    std::atomic<bool> stopping_ = false;
    // Touched on the I/O thread only; declared before it so that they outlive its coroutines.
    std::vector<std::weak_ptr<GameSocket>> sockets_;
    std::uint64_t connections_ = 0;
    std::size_t open_ = 0;
    std::size_t failedAccepts_ = 0;
    bool atCap_ = false;
    // Destroying it destroys the suspended coroutines, whose slots still count down open_.
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::thread thread_;
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Server::~Server() = default;
std::uint16_t Server::port() const
{
    return impl_->port();
}
void Server::start()
{
    impl_->start();
}
void Server::run()
{
    impl_->run();
}
void Server::stop()
{
    impl_->stop();
}
void Server::closeAllSockets()
{
    impl_->closeAll();
}
void Server::setRefuseHandshakes(bool refuse)
{
    // Read when an answer is checked, so sockets already admitted stay open.
    impl_->setRefuse(refuse);
}
std::size_t Server::openConnections()
{
    return impl_->openConnections();
}
std::size_t Server::maxConnections() const
{
    return impl_->maxConnections();
}
void Server::sync(const std::function<void()>& fn)
{
    impl_->sync(fn);
}

} // namespace vesk::devserver
