/*
 * Keeps one message connection to a server on a private I/O thread, while callers queue frames,
 * fetch received ones by number and follow progress through the status queue. A coroutine
 * connects, reads the hello, answers it, reads the result and then loops over incoming frames;
 * queued writes run beside it, one at a time. Starting, closing and losing a connection raise a
 * generation number, and work begun under an older number gives up when it notices. The queues and
 * the phase are shared under one mutex, while the links and the current write belong to the I/O
 * thread.
 */
#include "native/nativeutil/ws/BeastWsContext.hpp"

// Boost 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <functional>
#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>

namespace vesk::native::ws {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::awaitable;
using asio::use_awaitable;
using tcp = asio::ip::tcp;

bool isLoopback(const std::string& host)
{
    if (host == "localhost") {
        return true;
    }
    boost::system::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    return !ec && address.is_loopback();
}

// One connection, plain or TLS; every member runs on the I/O thread.
class LinkBase {
public:
    virtual ~LinkBase() = default;
    virtual awaitable<void> connect(const WsTarget& target) = 0;
    // The next message, valid until the next read.
    virtual awaitable<std::span<const std::uint8_t>> read() = 0;
    virtual awaitable<std::size_t> write(const Bytes& bytes) = 0;
    using WriteDone = std::function<void(const boost::system::error_code&, std::size_t)>;
    // A write without a coroutine of its own; the bytes stay alive and unchanged until done.
    virtual void writeThen(const Bytes& bytes, WriteDone done) = 0;
    virtual void close() = 0;
};

// Serves both stream types with the same code: get_lowest_layer reaches the TCP stream whether or
// not a TLS layer lies between.
template <typename WsStream>
class Link final : public LinkBase {
public:
    template <typename... Args>
    explicit Link(Args&&... args) : ws_(std::forward<Args>(args)...)
    {
    }

    // Goes from the name lookup over TCP and TLS to the WebSocket handshake, each step needing the
    // one before. A failure is thrown as a system_error, which run turns into a report.
    awaitable<void> connect(const WsTarget& target) override
    {
        // Named locals only: g++ 12 mishandles temporaries inside co_await expressions.
        tcp::resolver resolver(ws_.get_executor());
        const std::string port = std::to_string(target.port);
        const auto endpoints = co_await resolver.async_resolve(target.host, port, use_awaitable);
        co_await beast::get_lowest_layer(ws_).async_connect(endpoints, use_awaitable);
        // Compiled only for the TLS stream; in the plain one the next layer is the TCP stream
        // itself.
        if constexpr (!std::is_same_v<WsStream, websocket::stream<beast::tcp_stream>>) {
            auto& tls = ws_.next_layer();
            // The server name must be set before the handshake, which sends it so that a server
            // with several names can pick its certificate.
            if (!SSL_set_tlsext_host_name(tls.native_handle(), target.host.c_str())) {
                throw boost::system::system_error(asio::error::invalid_argument);
            }
            // Both settings are needed: the first has the certificate chain verified, the second
            // ties the certificate to this host.
            tls.set_verify_mode(asio::ssl::verify_peer);
            tls.set_verify_callback(asio::ssl::host_name_verification(target.host));
            co_await tls.async_handshake(asio::ssl::stream_base::client, use_awaitable);
        }
        // The TCP stream's own timer is switched off because the WebSocket stream brings its
        // timeouts, and the two must not run together.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        // A longer message makes the read fail, which ends the connection. send holds outgoing
        // frames to the same limit.
        ws_.read_message_max(MAX_FRAME_SIZE);
        ws_.binary(true);
        const std::string host = target.host + ":" + port;
        const std::string path = target.path.empty() ? "/" : target.path;
        co_await ws_.async_handshake(host, path, use_awaitable);
    }

    awaitable<std::span<const std::uint8_t>> read() override
    {
        buffer_.clear();
        co_await ws_.async_read(buffer_, use_awaitable);
        // A flat buffer keeps its data in one piece, so a single span covers the whole message.
        const auto data = buffer_.cdata();
        co_return std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data.data()), data.size());
    }

    awaitable<std::size_t> write(const Bytes& bytes) override
    {
        co_return co_await ws_.async_write(asio::buffer(bytes), use_awaitable);
    }

    void writeThen(const Bytes& bytes, WriteDone done) override
    {
        ws_.async_write(asio::buffer(bytes), std::move(done));
    }

    // Cuts the TCP connection without a WebSocket closing handshake. Pending operations then
    // complete with an error, which is what wakes the coroutine waiting in a read. Errors are
    // dropped, so closing twice does no harm.
    void close() override
    {
        boost::system::error_code ec;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(ws_).socket().close(ec);
    }

private:
    WsStream ws_;
    // One buffer for every message of the link.
    beast::flat_buffer buffer_;
};

// Idle holds before init and after a close or loss. Connecting lasts until the server's result was
// accepted, not just until the socket is connected.
enum class Phase { Idle, Connecting, Open };

} // namespace

class BeastWsContext::Impl {
public:
    // The thread is the last member and so starts last, when everything its loop touches has been
    // built.
    Impl(StatusQueue& reports, BeastWsOptions options)
        : reports_(reports), options_(options), work_(asio::make_work_guard(io_)),
          thread_([this] { io_.run(); })
    {
    }

    ~Impl() { destroy(); }

    // Works once: a second call returns -1 even after a close, and reconnect is then the way back.
    // The key is copied because the coroutine reads it after this call has returned.
    int init(const Uiid& uiid, const WsTarget& target, std::span<const std::uint8_t> pkey)
    {
        {
            const std::lock_guard lock(mutex_);
            if (initialised_) {
                return -1;
            }
            initialised_ = true;
            uiid_ = uiid;
            target_ = target;
            pkey_.assign(pkey.begin(), pkey.end());
        }
        // Called outside the block above because it locks the same mutex, which can't be locked
        // twice by one thread.
        startConnection();
        return 0;
    }

    // Only queues the frame. SEND_LATER means that a retry can work, while connecting or with a
    // full queue; SEND_FAILED means that the frame is too long or there is no connection.
    int send(std::int32_t seq, std::int32_t no, std::span<const std::uint8_t> body)
    {
        if (ENVELOPE_SIZE + body.size() > MAX_FRAME_SIZE) {
            return SEND_FAILED;
        }
        {
            const std::lock_guard lock(mutex_);
            if (phase_ == Phase::Connecting) {
                return SEND_LATER;
            }
            if (phase_ != Phase::Open) {
                return SEND_FAILED;
            }
            // The frame being written has already left the queue and is not counted: with a limit
            // of 2, one can be in writing while two wait.
            if (outgoing_.size() >= options_.maxQueuedFrames) {
                return SEND_LATER;
            }
            Bytes frame = takeSpare();
            encodeFrameInto(seq, no, body, frame);
            outgoing_.push_back(std::move(frame));
        }
        // Posted rather than called, since pumpWrites uses the link and the writing flag without a
        // lock.
        asio::post(io_, [this] { pumpWrites(); });
        return SEND_QUEUED;
    }

    // Hands out each message once, by the number given in its RECEIVE report; an unknown or
    // already fetched number returns -1 and leaves out unchanged.
    int recv(int n, Frame& out)
    {
        const std::lock_guard lock(mutex_);
        const auto it = std::find_if(received_.begin(), received_.end(),
                                     [n](const Received& received) { return received.number == n; });
        if (it == received_.end()) {
            return -1;
        }
        out.seq = it->frame.seq;
        out.no = it->frame.no;
        // The caller's old buffer takes the place of the message's in the spares.
        std::swap(out.body, it->frame.body);
        giveSpare(std::move(it->frame.body));
        received_.erase(it);
        return 0;
    }

    // Does nothing while a connection is being made or open, or before init, and returns 0 then
    // too.
    int reconnect()
    {
        {
            const std::lock_guard lock(mutex_);
            if (!initialised_ || phase_ != Phase::Idle) {
                return 0;
            }
        }
        startConnection();
        return 0;
    }

    int close()
    {
        bool wasLive = false;
        {
            const std::lock_guard lock(mutex_);
            wasLive = phase_ != Phase::Idle;
            // Raised here rather than in the posted step, so the running coroutine counts as
            // outdated at once. Messages already received are kept and can still be fetched.
            ++generation_;
            phase_ = Phase::Idle;
            outgoing_.clear();
        }
        // Posted before this call returns, so a connection that the same caller starts next comes
        // behind it in the loop and is not dropped.
        asio::post(io_, [this] { dropLinks(); });
        // A close while idle reports nothing, so a connection already reported as lost gets no
        // CLOSED as well.
        if (wasLive) {
            report("CLOSED", "0");
        }
        return 0;
    }

    // Can be called again, as the destructor does: once joined, it returns at once. It must not
    // run on the I/O thread, which would then wait for itself.
    void destroy()
    {
        if (!thread_.joinable()) {
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            ++generation_;
            phase_ = Phase::Idle;
        }
        // Closing every link ends its pending operations, and the I/O loop then runs out of work.
        asio::post(io_, [this] { dropLinks(); });
        // Without this the loop would wait for more work forever and the join would not return.
        work_.reset();
        thread_.join();
    }

private:
    // Frame buffers go round between the two threads rather than being freed by the one that did
    // not allocate them. Both under the mutex.
    Bytes takeSpare()
    {
        if (spares_.empty()) {
            return {};
        }
        Bytes spare = std::move(spares_.back());
        spares_.pop_back();
        return spare;
    }
    void giveSpare(Bytes&& bytes)
    {
        // Capacity counts, not size, since that is the memory kept. With 16 buffers of up to 64
        // KiB each, the spares hold at most 1 MiB.
        if (spares_.size() < MAX_SPARES && bytes.capacity() <= MAX_SPARE_SIZE) {
            bytes.clear();
            spares_.push_back(std::move(bytes));
        }
    }

    void report(const char* code, std::string level)
    {
        reports_.push({CONTEXT_NAME, code, std::move(level)});
    }

    // Takes a new generation and drops frames still queued for the previous connection, so they
    // don't go out on the new one.
    void startConnection()
    {
        std::uint64_t generation = 0;
        {
            const std::lock_guard lock(mutex_);
            generation = ++generation_;
            phase_ = Phase::Connecting;
            outgoing_.clear();
        }
        asio::co_spawn(io_, run(generation), asio::detached);
    }

    // Locks the mutex, so it must not be called with the lock held; such places compare the
    // generations directly.
    [[nodiscard]] bool current(std::uint64_t generation) const
    {
        const std::lock_guard lock(mutex_);
        return generation == generation_;
    }

    std::shared_ptr<LinkBase> makeLink(const std::string& host)
    {
        std::shared_ptr<LinkBase> link;
        if (isLoopback(host)) {
            link = std::make_shared<Link<websocket::stream<beast::tcp_stream>>>(io_.get_executor());
        } else {
            // Making the TLS context and reading the system's certificates cost tens of
            // milliseconds: only the first TLS link pays them, on the I/O thread, and a start that
            // never leaves the loopback does not.
            if (!tls_) {
                tls_.emplace(asio::ssl::context::tls_client);
                tls_->set_default_verify_paths();
            }
            link = std::make_shared<Link<websocket::stream<beast::ssl_stream<beast::tcp_stream>>>>(
                io_.get_executor(), *tls_);
        }
        // Forgets links that are already gone, so the list doesn't grow with each reconnect. Links
        // still connecting are in it too, which lets dropLinks end them.
        std::erase_if(links_, [](const auto& weak) { return weak.expired(); });
        links_.push_back(link);
        return link;
    }

    // The whole life of one connection. Its generation is checked again after waits, because a
    // close or a new start may have come in between.
    awaitable<void> run(std::uint64_t generation)
    {
        WsTarget target;
        Uiid uiid{};
        Bytes key;
        {
            // Copied under the lock, since no lock may be held across a co_await.
            const std::lock_guard lock(mutex_);
            target = target_;
            uiid = uiid_;
            key = pkey_;
        }
        auto link = makeLink(target.host);
        bool handshaking = true;
        try {
            co_await link->connect(target);
            const auto helloBytes = co_await link->read();
            const auto hello = decodeHello(helloBytes);
            if (!hello) {
                co_return failHandshake(generation, link);
            }
            // The answer carries the identifier and a code computed from the key and the server's
            // hello, so the key itself isn't put into it.
            const auto answer = encodeAnswer({uiid, handshakeMac(key, *hello, uiid)});
            co_await link->write(answer);
            if (!current(generation)) {
                co_return;
            }
            report("HANDSHAKE_SEND", "0");
            const auto resultBytes = co_await link->read();
            const auto result = decodeResult(resultBytes);
            if (!result || !result->accepted) {
                co_return failHandshake(generation, link);
            }
            {
                const std::lock_guard lock(mutex_);
                // Checked under the same lock that opens the phase, so a close can't slip in
                // between and be undone.
                if (generation != generation_) {
                    co_return;
                }
                phase_ = Phase::Open;
                link_ = link;
            }
            handshaking = false;
            report("HANDSHAKE_PLAYER_ID", result->playerId);
            report("SEND", "0");
            // A caller may have queued a frame as soon as the phase was open, before the link
            // could be used by its posted pump; this call picks it up.
            pumpWrites();
            for (;;) {
                const auto bytes = co_await link->read();
                Frame frame;
                {
                    const std::lock_guard lock(mutex_);
                    if (generation != generation_) {
                        co_return;
                    }
                    frame.body = takeSpare();
                }
                // Decoded outside the lock, so that callers aren't held up by a large message. A
                // malformed frame ends the connection and gets no number.
                if (!decodeFrameInto(bytes, frame)) {
                    co_return lose(generation, link, "CONNECTION_ERROR");
                }
                int number = 0;
                {
                    const std::lock_guard lock(mutex_);
                    if (generation != generation_) {
                        co_return;
                    }
                    // Numbers start at 1 and go on across reconnects, so messages left from an
                    // earlier connection keep theirs.
                    number = ++lastReceived_;
                    received_.push_back({number, std::move(frame)});
                }
                // Reported only after the message was stored, so a caller acting on the report
                // finds it.
                report("RECEIVE", std::to_string(number));
            }
        } catch (const boost::system::system_error& error) {
            // An error from a link that was closed on purpose is expected and stays silent.
            if (!current(generation)) {
                co_return;
            }
            const bool peerClosed = error.code() == websocket::error::closed;
            // Before the handshake is done even a proper close by the server counts as
            // CONNECTION_ERROR; only afterwards is it PEER_INITIATED_CLOSE.
            lose(generation, link,
                 handshaking  ? "CONNECTION_ERROR"
                 : peerClosed ? "PEER_INITIATED_CLOSE"
                              : "CONNECTION_ERROR");
        }
    }

    void failHandshake(std::uint64_t generation, const std::shared_ptr<LinkBase>& link)
    {
        lose(generation, link, "HANDSHAKE_ERROR");
    }

    // Closes the link even when its generation is outdated, but then leaves phase and queue alone,
    // as they belong to a newer connection.
    void lose(std::uint64_t generation, const std::shared_ptr<LinkBase>& link, const char* code)
    {
        link->close();
        {
            const std::lock_guard lock(mutex_);
            if (generation != generation_) {
                return;
            }
            // The loss is the link's last report: a write still failing on it stays silent.
            ++generation_;
            phase_ = Phase::Idle;
            outgoing_.clear();
            // Lets go of this link only, so that another one in its place stays.
            if (link_ == link) {
                link_.reset();
            }
        }
        report(code, "0");
    }

    void dropLinks()
    {
        for (const auto& weak : links_) {
            if (const auto link = weak.lock()) {
                link->close();
            }
        }
        links_.clear();
        link_.reset();
    }

    // I/O thread only: writes queued frames one at a time.
    void pumpWrites()
    {
        // A write left over from an earlier link also holds this back, since both share
        // writingFrame_; onWritten calls again once it is done.
        if (writing_ || !link_) {
            return;
        }
        Bytes frame;
        std::uint64_t generation = 0;
        {
            const std::lock_guard lock(mutex_);
            if (outgoing_.empty() || phase_ != Phase::Open) {
                return;
            }
            frame = std::move(outgoing_.front());
            outgoing_.pop_front();
            generation = generation_;
        }
        writing_ = true;
        // Moved into a member because the bytes must outlive this call, until the write completes.
        writingFrame_ = std::move(frame);
        // The captured link keeps the stream alive until the handler has run, even if link_ is
        // reset meanwhile.
        link_->writeThen(writingFrame_, [this, generation, link = link_](
                                            const boost::system::error_code& error, std::size_t written) {
            onWritten(generation, error, written);
        });
    }

    void onWritten(std::uint64_t generation, const boost::system::error_code& error, std::size_t written)
    {
        const char* failure = nullptr;
        if (error) {
            failure = written > 0 ? "ERR_PARTIALSEND" : "ERR_SEND";
        }
        {
            // The lock is for the spares, not for the frame, which only this thread touches.
            const std::lock_guard lock(mutex_);
            giveSpare(std::move(writingFrame_));
        }
        writing_ = false;
        // The next frame leaves the queue before "SEND" tells the client there is room in it.
        pumpWrites();
        // A write cut short by a close or loss belongs to an older generation, so its error is not
        // reported.
        if (current(generation)) {
            report(failure ? failure : "SEND", "0");
        }
    }

    StatusQueue& reports_;
    BeastWsOptions options_;
    asio::io_context io_;
    // Made by the first TLS link; only the I/O thread makes links.
    std::optional<asio::ssl::context> tls_;
    // Keeps the loop running while no connection exists; destroy gives it up.
    asio::executor_work_guard<asio::io_context::executor_type> work_;

    mutable std::mutex mutex_;
    bool initialised_ = false;
    Uiid uiid_{};
    WsTarget target_;
    Bytes pkey_;
    Phase phase_ = Phase::Idle;
    std::uint64_t generation_ = 0;
    std::deque<Bytes> outgoing_;
    struct Received {
        int number = 0;
        Frame frame;
    };
    // In the order received; the oldest is nearly always the one asked for.
    std::vector<Received> received_;
    static constexpr std::size_t MAX_SPARES = 16;
    static constexpr std::size_t MAX_SPARE_SIZE = 64 * 1024;
    std::vector<Bytes> spares_;
    int lastReceived_ = 0;

    // I/O thread only.
    std::shared_ptr<LinkBase> link_;
    std::vector<std::weak_ptr<LinkBase>> links_;
    bool writing_ = false;
    // The frame being written.
    Bytes writingFrame_;

    std::thread thread_;
};

BeastWsContext::BeastWsContext(StatusQueue& reports, BeastWsOptions options)
    : impl_(std::make_unique<Impl>(reports, options))
{
}

// Defined here because destroying the unique_ptr needs the complete Impl.
BeastWsContext::~BeastWsContext() = default;

int BeastWsContext::wsInit(const Uiid& uiid, const WsTarget& target, std::span<const std::uint8_t> pkey)
{
    return impl_->init(uiid, target, pkey);
}

int BeastWsContext::wsSend(std::int32_t seq, std::int32_t no, std::span<const std::uint8_t> body)
{
    return impl_->send(seq, no, body);
}

int BeastWsContext::wsRecv(int n, Frame& out)
{
    return impl_->recv(n, out);
}

int BeastWsContext::wsReconnect()
{
    return impl_->reconnect();
}

int BeastWsContext::wsClose()
{
    return impl_->close();
}

// Stops the I/O thread ahead of destruction; the destructor then finds it joined.
void BeastWsContext::wsDestroy()
{
    impl_->destroy();
}

} // namespace vesk::native::ws
