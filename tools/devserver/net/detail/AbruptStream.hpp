#pragma once
// The game socket's transport: a tcp_stream whose WebSocket teardown closes the socket at once.
// Beast's own teardown reads on until the peer stops sending, which would keep the server reading
// a message it has refused for as long as the peer goes on with it.

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <utility>

namespace vesk::devserver::detail {

class AbruptStream {
public:
    using executor_type = boost::beast::tcp_stream::executor_type;
    using next_layer_type = boost::beast::tcp_stream;

    explicit AbruptStream(boost::beast::tcp_stream stream) : next_(std::move(stream)) {}

    [[nodiscard]] executor_type get_executor() noexcept { return next_.get_executor(); }
    [[nodiscard]] next_layer_type& next_layer() noexcept { return next_; }
    [[nodiscard]] const next_layer_type& next_layer() const noexcept { return next_; }

    template <class Buffers, class Token>
    auto async_read_some(const Buffers& buffers, Token&& token)
    {
        return next_.async_read_some(buffers, std::forward<Token>(token));
    }
    template <class Buffers, class Token>
    auto async_write_some(const Buffers& buffers, Token&& token)
    {
        return next_.async_write_some(buffers, std::forward<Token>(token));
    }

private:
    boost::beast::tcp_stream next_;
};

inline void teardown(boost::beast::role_type /*role*/, AbruptStream& stream, boost::beast::error_code& ec)
{
    stream.next_layer().socket().close(ec);
}

template <class Handler>
void async_teardown(boost::beast::role_type /*role*/, AbruptStream& stream, Handler&& handler)
{
    boost::beast::error_code ec;
    stream.next_layer().socket().close(ec);
    boost::asio::post(stream.get_executor(),
                      boost::beast::bind_front_handler(std::forward<Handler>(handler), ec));
}

} // namespace vesk::devserver::detail
