// 1,000 sequential request/reply pairs over loopback through the command channel and the native
// transport, against a bare Boost.Beast client exchanging the same frames with the same server.
// Target: at most 1.5. The waits for a reply yield the processor, as a blocking read gives it away.
// Also against the bare client run from an I/O thread of its own, which shows
// how much of that is the hand-off between the frame loop's thread and the I/O thread.

#include "net/NetStack.hpp"

#include "ui/RatioReporter.hpp"

#include "vesk/data/MessageCodec.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/net/ConfigBody.hpp"

#include "native/nativeutil/ws/BeastWsContext.hpp"

#include <benchmark/benchmark.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

using namespace vesk;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Compares three clients that each send 1,000 requests one at a time to the same kind of local
// server, waiting for each reply before the next request. The first does blocking calls on one
// thread, the second moves its socket work to a second thread, and the third goes through the
// whole command channel. Each benchmark starts its own server and finishes the handshake before
// timing begins. main divides the channel's time by each of the other two, so the second ratio
// leaves out most of the cost of crossing threads.
constexpr int PAIRS = 1000;
// The same three bytes appear as the pkey text 0aFF10 in commandChannel. The bare clients use them
// for the handshake code.
const std::vector<std::uint8_t> KEY{0x0A, 0xFF, 0x10};

// Encoded once per server and sent as the body of each reply, so the server spends no time on
// building messages.
std::vector<std::uint8_t> replyBody()
{
    data::CmdGetUserStatusResp reply;
    reply.userStatus = std::make_shared<data::CmddUserStatus>();
    reply.userStatus->stamina = 42;
    return data::encodeMessage(reply);
}

// Accepts connections one after the other, answers the handshake with player "0" and every frame
// with the reply under its sequence number.
class EchoServer {
public:
    // Port 0 lets the system choose a free port, which port() then reports. thread_ is declared
    // last, so the acceptor and the stop flag exist before run() uses them.
    EchoServer() : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}), thread_([this] { run(); }) {}
    ~EchoServer()
    {
        // accept() blocks, so the flag is set first and a throwaway connection then wakes the
        // thread to see it. A server still inside serve() returns once its client disconnects, so
        // clients must be gone before the server is destroyed; in the benchmarks they are declared
        // after it or closed explicitly.
        stopping_ = true;
        boost::system::error_code ec;
        tcp::socket poke(io_);
        poke.connect(acceptor_.local_endpoint(), ec);
        thread_.join();
    }
    [[nodiscard]] std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    void run()
    {
        const auto reply = replyBody();
        while (!stopping_) {
            tcp::socket socket(io_);
            boost::system::error_code ec;
            acceptor_.accept(socket, ec);
            // Tested again after accept because the connection may be the one made by the
            // destructor.
            if (ec || stopping_) {
                return;
            }
            serve(std::move(socket), reply);
        }
    }
    static void serve(tcp::socket socket, const std::vector<std::uint8_t>& reply)
    {
        try {
            websocket::stream<tcp::socket> ws(std::move(socket));
            ws.accept();
            ws.binary(true);
            // The server speaks first: hello out, answer in, result out. The answer's content is
            // not checked, as a benchmark client is accepted in any case.
            ws.write(asio::buffer(native::ws::encodeHello(native::ws::randomNonce())));
            beast::flat_buffer buffer;
            ws.read(buffer);
            ws.write(asio::buffer(native::ws::encodeResult({true, "0"})));
            for (;;) {
                // A read appends to the buffer, so without this the next frame would be decoded
                // together with the old one.
                buffer.clear();
                ws.read(buffer);
                const auto* bytes = static_cast<const std::uint8_t*>(buffer.cdata().data());
                const auto frame = native::ws::decodeFrame({bytes, buffer.size()});
                if (!frame) {
                    return;
                }
                // The reply repeats the request's sequence number and carries its command number
                // plus one.
                ws.write(asio::buffer(native::ws::encodeFrame(frame->seq, frame->no + 1, reply)));
            }
        } catch (const boost::system::system_error&) {
        }
    }

    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

// A bare client through the handshake with the echo server.
websocket::stream<tcp::socket> openBareClient(asio::io_context& io, std::uint16_t port)
{
    tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    websocket::stream<tcp::socket> ws(std::move(socket));
    ws.handshake("127.0.0.1", "/game");
    ws.binary(true);
    beast::flat_buffer buffer;
    ws.read(buffer);
    const auto hello =
        native::ws::decodeHello({static_cast<const std::uint8_t*>(buffer.cdata().data()), buffer.size()});
    // An all-default id is enough here. The same value goes into the answer and into the code
    // computed over the key, the hello and the id, so the two agree.
    const native::ws::Uiid uiid{};
    ws.write(asio::buffer(native::ws::encodeAnswer({uiid, native::ws::handshakeMac(KEY, *hello, uiid)})));
    buffer.clear();
    // The result has to be read, though its content is not used; otherwise the caller would take
    // it for the reply to its first request.
    ws.read(buffer);
    return ws;
}

void bareBeast(benchmark::State& state)
{
    EchoServer server;
    asio::io_context io;
    auto ws = openBareClient(io, server.port());
    beast::flat_buffer buffer;
    const auto request = data::encodeMessage(data::CmdGetUserStatus{});
    for (auto _ : state) {
        for (int seq = 0; seq < PAIRS; ++seq) {
            // The sequence number starts at 0 again in each pass. The server just echoes it.
            ws.write(asio::buffer(native::ws::encodeFrame(seq, data::CmdGetUserStatus::CMD, request)));
            buffer.clear();
            ws.read(buffer);
            benchmark::DoNotOptimize(buffer.size());
        }
    }
    // Ends the server's pending read, so it leaves serve() before its destructor waits for the
    // thread.
    ws.close(websocket::close_code::normal);
}

// The bare client with its I/O on a thread of its own, as the channel has it: the caller posts each
// write and waits for the reply's count, spinning. What the hand-off between the two threads costs.
void threadedBeast(benchmark::State& state)
{
    EchoServer server;
    asio::io_context io;
    auto ws = openBareClient(io, server.port());
    beast::flat_buffer buffer;
    std::atomic<int> replies{0};
    // Each finished read counts the reply and starts the next one, until an error ends the chain.
    // The function captures itself and the buffer by reference, so both must outlive the I/O
    // thread, which the join at the end ensures.
    std::function<void()> readNext = [&] {
        buffer.clear();
        ws.async_read(buffer, [&](const boost::system::error_code& error, std::size_t) {
            if (!error) {
                // The release here pairs with the acquire in the waiting loop.
                replies.fetch_add(1, std::memory_order_release);
                readNext();
            }
        });
    };
    // Keeps io.run() from returning whenever no work is pending.
    auto work = asio::make_work_guard(io);
    std::thread thread([&io] { io.run(); });
    // The first read is posted so that the stream is used on the I/O thread alone from here on.
    asio::post(io, readNext);
    const auto request = data::encodeMessage(data::CmdGetUserStatus{});
    std::vector<std::uint8_t> frame;
    for (auto _ : state) {
        for (int seq = 0; seq < PAIRS; ++seq) {
            // Taken before the write is posted. Taken after it, a quick reply could already be
            // counted and the wait would not end.
            const int before = replies.load(std::memory_order_acquire);
            // seq is copied because the loop moves on, while frame is shared by reference and
            // reused. That works because one request is under way at a time: the next frame is
            // encoded after the previous reply has come in.
            asio::post(io, [&, seq] {
                native::ws::encodeFrameInto(seq, data::CmdGetUserStatus::CMD, request, frame);
                ws.async_write(asio::buffer(frame), [](const boost::system::error_code&, std::size_t) {});
            });
            while (replies.load(std::memory_order_acquire) == before) {
                std::this_thread::yield();
            }
        }
    }
    // The order matters: closing the socket on its own thread fails the outstanding read and ends
    // the chain, dropping the guard lets run() return, and then the join can finish.
    asio::post(io, [&ws] { ws.next_layer().close(); });
    work.reset();
    thread.join();
}

void commandChannel(benchmark::State& state)
{
    EchoServer server;
    external::StatusDrain drain{bench::NetStack::quiet()};
    bench::BenchExtension<native::ws::BeastWsContext> extension{drain.queue()};
    external::NativeUtil bridge{extension, drain, bench::NetStack::quiet()};
    platform::PlatformUtil platform(platform::PlatformUtil::System::Linux, bench::NetStack::makePlatform(),
                                    {}, drain, bench::NetStack::quiet());
    bench::NullHub hub;
    net::ClientConfig config({bridge, platform, hub, {}, {}, std::string("d"), bench::NetStack::quiet()});
    net::ServerEvent serverEvent{hub};
    engine::FrameLoop loop;
    net::WsClient client({bridge, config, hub, serverEvent, loop, net::WsClient::STALL_TIMEOUT_SECONDS,
                          [] { return 0.0; }, bench::NetStack::quiet()});
    (void)bridge.asyncLoaderInit(4);
    // The channel takes its host, port and key from a configuration, so one is loaded first. Its
    // text is built at run time because the server's port is not known earlier.
    config.loadXML("http://127.0.0.1/config");
    native::LoadContent content;
    content.httpStatus = 200;
    const auto body =
        net::ConfigBody::pack("<config><ws><host>127.0.0.1</host><port>" + std::to_string(server.port()) +
                              "</port><path>/game</path><pkey>0aFF10</pkey></ws></config>");
    content.data.assign(body.begin(), body.end());
    // Id 0 is the configuration load, the first one on this loader. Draining afterwards delivers
    // it before the client is initialized.
    extension.loader->complete(0, std::move(content));
    drain.drainPending();
    bool initialized = false;
    // Registered before initialize() so that the event cannot be missed. The loop below drains
    // until it arrives.
    const auto handle = client.addEventListener(net::WsClient::INITIALIZED,
                                                [&initialized](engine::Event&) { initialized = true; });
    client.initialize();
    while (!initialized) {
        drain.drainPending();
    }
    int replies = 0;
    const net::ReplyCallback callback = [&replies](const std::shared_ptr<data::Message>&) { ++replies; };
    for (auto _ : state) {
        for (int i = 0; i < PAIRS; ++i) {
            // As in the threaded client, the count is read before sending. The loop has to drain
            // as well as wait, because replies are delivered through the queue it serves.
            const int before = replies;
            client.sendCommand(data::CmdGetUserStatus{}, data::CmdGetUserStatus::CMD, callback);
            while (replies == before) {
                drain.drainPending();
                std::this_thread::yield();
            }
        }
    }
}

BENCHMARK(bareBeast)->Unit(benchmark::kMillisecond);
BENCHMARK(threadedBeast)->Unit(benchmark::kMillisecond);
BENCHMARK(commandChannel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    vesk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("machine: %s\n", vesk::bench::machineName().c_str());
    const double bare = reporter.time("bareBeast");
    const double threaded = reporter.time("threadedBeast");
    const double channel = reporter.time("commandChannel");
    // A benchmark that was filtered out has no positive time, and its ratio is skipped. With 150
    // ms for the channel and 100 ms for the bare client the line shows 1.50, exactly the target.
    if (bare > 0) {
        std::printf("ratio commandChannel / bareBeast = %.2f (target at most 1.50)\n", channel / bare);
    }
    if (threaded > 0) {
        // The part of it that is the channel's own work.
        std::printf("ratio commandChannel / threadedBeast = %.2f\n", channel / threaded);
    }
    return 0;
}
