/*
 * Answers HTTP requests on a background thread that runs one io_context, so a test can send to a
 * real socket and then look at what arrived. Connections are served one at a time: accept() hands
 * a socket to serve() and only afterwards waits for the next. The recorded requests and the
 * response to give are shared with the test's thread and are touched only under the mutex.
 */
#include "support/LoopbackHttpListener.hpp"

#include <utility> // Boost.Asio 1.74 uses std::exchange without including it.

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cctype>

namespace vesk::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct LoopbackHttpListener::Impl {
    asio::io_context io;
    // Port 0 lets the system pick a free port; the constructor reads the real one back for url().
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Request> requests;
    int status = 200;
    std::string body = "ok";

    void accept()
    {
        acceptor.async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
            if (ec) {
                return;
            }
            serve(socket);
            accept();
        });
    }

    void serve(tcp::socket& socket)
    {
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        beast::error_code ec;
        http::read(socket, buffer, request, ec);
        if (ec) {
            return;
        }
        Request recorded{
            std::string(request.method_string()), std::string(request.target()), {}, request.body()};
        for (const auto& field : request) {
            std::string name(field.name_string());
            for (auto& c : name) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            // A header sent twice keeps only its last value, since the lower-cased name is the map
            // key.
            recorded.headers[name] = std::string(field.value());
        }
        http::response<http::string_body> response;
        {
            std::lock_guard lock(mutex);
            requests.push_back(std::move(recorded));
            response.result(static_cast<unsigned>(status));
            response.body() = body;
        }
        // This comes before the response is written, so a test woken by waitForRequests() may run
        // before its client has the answer.
        arrived.notify_all();
        response.version(11);
        response.set(http::field::connection, "close");
        response.prepare_payload();
        http::write(socket, response, ec);
        socket.shutdown(tcp::socket::shutdown_both, ec);
    }
};

LoopbackHttpListener::LoopbackHttpListener() : impl_(std::make_unique<Impl>())
{
    port_ = impl_->acceptor.local_endpoint().port();
    // The accept must be queued before run() starts, because run() returns at once when it has no
    // work.
    impl_->accept();
    impl_->thread = std::thread([this] { impl_->io.run(); });
}

LoopbackHttpListener::~LoopbackHttpListener()
{
    impl_->io.stop();
    // The thread uses Impl, so it has to end before impl_ is destroyed.
    impl_->thread.join();
}

std::string LoopbackHttpListener::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpListener::setResponse(int status, std::string body)
{
    std::lock_guard lock(impl_->mutex);
    impl_->status = status;
    impl_->body = std::move(body);
}

// The count covers every request recorded since construction, so waiting for one more needs a
// higher total.
bool LoopbackHttpListener::waitForRequests(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(impl_->mutex);
    return impl_->arrived.wait_for(lock, timeout, [&] { return impl_->requests.size() >= count; });
}

std::vector<LoopbackHttpListener::Request> LoopbackHttpListener::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

} // namespace vesk::testing
