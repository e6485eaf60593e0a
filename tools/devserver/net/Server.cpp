#include "devserver/net/Server.hpp"

// Boost 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <future>
#include <iostream>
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
using WsStream = websocket::stream<beast::tcp_stream>;
using native::ws::Bytes;

Bytes toBytes(const beast::flat_buffer& buffer)
{
    const auto data = buffer.cdata();
    const auto* begin = static_cast<const std::uint8_t*>(data.data());
    return Bytes(begin, begin + data.size());
}

HttpRequest toRequest(const http::request<http::string_body>& req)
{
    HttpRequest out{std::string(req.method_string()), std::string(req.target()), {}, req.body()};
    for (const auto& field : req) {
        std::string name(field.name_string());
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        out.headers[name] = std::string(field.value());
    }
    return out;
}

void logLine(const std::string& line)
{
    std::clog << "devserver: " << line << std::endl;
}

} // namespace

class Server::Impl {
public:
    explicit Impl(ServerOptions options)
        : options_(std::move(options)),
          acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), options_.port))
    {
    }

    ~Impl() { stop(); }

    [[nodiscard]] std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

    void start()
    {
        asio::co_spawn(io_, accept(), asio::detached);
        thread_ = std::thread([this] { io_.run(); });
    }

    void run()
    {
        asio::co_spawn(io_, accept(), asio::detached);
        io_.run();
    }

    void stop()
    {
        io_.stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void closeAll()
    {
        asio::post(io_, [this] {
            for (const auto& weak : sockets_) {
                if (const auto ws = weak.lock()) {
                    boost::system::error_code ec;
                    beast::get_lowest_layer(*ws).socket().close(ec);
                }
            }
            sockets_.clear();
        });
    }

    void setRefuse(bool refuse) { refuseHandshakes_ = refuse; }

    void sync(const std::function<void()>& fn)
    {
        if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) {
            fn();
            return;
        }
        std::promise<void> done;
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
    awaitable<void> accept()
    {
        for (;;) {
            auto socket = co_await acceptor_.async_accept(use_awaitable);
            asio::co_spawn(io_, serve(std::move(socket)), asio::detached);
        }
    }

    awaitable<void> serve(tcp::socket socket)
    {
        beast::tcp_stream stream(std::move(socket));
        beast::flat_buffer buffer;
        try {
            for (;;) {
                http::request_parser<http::string_body> parser;
                parser.body_limit(1024 * 1024);
                co_await http::async_read(stream, buffer, parser, use_awaitable);
                auto req = parser.release();
                if (websocket::is_upgrade(req)) {
                    co_await game(std::move(stream), std::move(req));
                    co_return;
                }
                const auto response =
                    options_.http ? options_.http(toRequest(req)) : HttpResponse{404, {}, {}};
                if (response.stream) {
                    co_await streamBody(stream, response, req.version());
                    co_return;
                }
                http::response<http::string_body> res{static_cast<http::status>(response.status),
                                                      req.version()};
                for (const auto& [name, value] : response.headers) {
                    res.set(name, value);
                }
                res.body() = response.body;
                res.keep_alive(req.keep_alive());
                res.prepare_payload();
                co_await http::async_write(stream, res, use_awaitable);
                if (!req.keep_alive()) {
                    boost::system::error_code ec;
                    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
                    co_return;
                }
            }
        } catch (const boost::system::system_error&) {
            // The peer went away; nothing to answer.
        }
    }

    awaitable<void> streamBody(beast::tcp_stream& stream, const HttpResponse& response, unsigned version)
    {
        http::response<http::empty_body> head{static_cast<http::status>(response.status), version};
        for (const auto& [name, value] : response.headers) {
            head.set(name, value);
        }
        head.content_length(response.stream->contentLength());
        head.keep_alive(false);
        http::response_serializer<http::empty_body> serializer{head};
        co_await http::async_write_header(stream, serializer, use_awaitable);
        std::vector<char> chunk;
        std::chrono::milliseconds wait{0};
        for (;;) {
            switch (response.stream->next(chunk, wait)) {
            case IBodyStream::Step::Data:
                co_await asio::async_write(stream, asio::buffer(chunk), use_awaitable);
                break;
            case IBodyStream::Step::Wait: {
                asio::steady_timer timer(io_, wait);
                co_await timer.async_wait(use_awaitable);
                break;
            }
            case IBodyStream::Step::Stall: {
                // Reads until the peer closes (which throws); nothing is sent meanwhile.
                char byte = 0;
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

    awaitable<void> game(beast::tcp_stream stream, http::request<http::string_body> req)
    {
        auto ws = std::make_shared<WsStream>(std::move(stream));
        ws->read_message_max(native::ws::MAX_FRAME_SIZE);
        ws->binary(true);
        co_await ws->async_accept(req, use_awaitable);
        std::erase_if(sockets_, [](const auto& weak) { return weak.expired(); });
        sockets_.push_back(ws);

        Peer peer;
        peer.connection = ++connections_;
        bool admitted = false;
        try {
            const auto nonce = native::ws::randomNonce();
            // Named buffers only: g++ 12 mishandles temporaries inside co_await expressions.
            const auto hello = native::ws::encodeHello(nonce);
            co_await ws->async_write(asio::buffer(hello), use_awaitable);
            beast::flat_buffer buffer;
            co_await ws->async_read(buffer, use_awaitable);
            const auto answer = native::ws::decodeAnswer(toBytes(buffer));
            if (!answer) {
                logLine("malformed handshake answer; closing");
                co_return co_await refuse(*ws);
            }
            peer.uiid = answer->uiid;
            const auto expected = native::ws::handshakeMac(options_.key, nonce, answer->uiid);
            const auto playerId = native::ws::macEquals(expected, answer->mac) && !refuseHandshakes_
                                      ? options_.game->admit(peer)
                                      : std::nullopt;
            if (!playerId) {
                logLine("handshake refused");
                co_return co_await refuse(*ws);
            }
            const auto accepted = native::ws::encodeResult({true, *playerId});
            co_await ws->async_write(asio::buffer(accepted), use_awaitable);
            admitted = true;
            for (;;) {
                buffer.clear();
                co_await ws->async_read(buffer, use_awaitable);
                const auto frame = native::ws::decodeFrame(toBytes(buffer));
                if (!frame) {
                    logLine("frame shorter than its envelope; closing");
                    break;
                }
                const auto replies = options_.game->handle(peer, *frame);
                for (const auto& reply : replies) {
                    if (reply.delay.count() > 0) {
                        asio::steady_timer timer(io_, reply.delay);
                        co_await timer.async_wait(use_awaitable);
                    }
                    const auto bytes =
                        native::ws::encodeFrame(reply.frame.seq, reply.frame.no, reply.frame.body);
                    co_await ws->async_write(asio::buffer(bytes), use_awaitable);
                }
            }
        } catch (const boost::system::system_error&) {
            // Closed by the peer or by an admin fault.
        }
        if (admitted) {
            options_.game->closed(peer);
        }
        boost::system::error_code ec;
        beast::get_lowest_layer(*ws).socket().close(ec);
    }

    awaitable<void> refuse(WsStream& ws)
    {
        const auto refused = native::ws::encodeResult({false, ""});
        co_await ws.async_write(asio::buffer(refused), use_awaitable);
        boost::system::error_code ec;
        beast::get_lowest_layer(ws).socket().close(ec);
    }

    ServerOptions options_;
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::vector<std::weak_ptr<WsStream>> sockets_;
    std::uint64_t connections_ = 0;
    std::atomic<bool> refuseHandshakes_ = false;
    std::thread thread_;
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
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
    impl_->setRefuse(refuse);
}
void Server::sync(const std::function<void()>& fn)
{
    impl_->sync(fn);
}

} // namespace vesk::devserver
