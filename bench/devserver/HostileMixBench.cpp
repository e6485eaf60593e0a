// The hostile mix against the vesk-devserver executable: 60 sockets that upgrade and, before any
// handshake answer, send 15 MiB of a message they never finish; a client that asks for the
// largest allowed item list again and again; one that sends those requests and never
// reads a reply; and a bystander that asks for its status every 2 ms. Prints the devserver's peak
// resident memory during the mix against its idle memory (target: at most 1.1 x, plus a few MB),
// and the bystander's p99 latency against its p99 alone (target: at most 2 x). Each of five runs
// starts a fresh devserver; the figures are their medians. Arguments: another build of the
// executable, to compare; the parts of the mix to run, "h" (unfinished messages), "b" (largest
// requests) and "s" (the client that does not read), all by default.

#include "BenchSocket.hpp"
#include "Latencies.hpp"
#include "devserver/game/RequestLimits.hpp"
#include "devserver/support/DevserverProcess.hpp"
#include "ui/RatioReporter.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/rules/AccountRules.hpp"

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

using namespace vesk;
using Clock = std::chrono::steady_clock;
namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;

constexpr int RUNS = 5;
constexpr int HOSTILE_SOCKETS = 60;
constexpr std::size_t UNFINISHED_MIB = 15;
constexpr int BYSTANDER_CALLS = 500;
const std::vector<std::uint8_t> KEY{0x0a, 0xff, 0x10};
enum Device : std::uint32_t { BIG = 1, SILENT = 2, BYSTANDER = 3 };

std::string seed()
{
    std::string players;
    for (std::uint32_t n = BIG; n <= BYSTANDER; ++n) {
        players += std::string(n > BIG ? "," : "") + R"({"uiid": ")" + data::uidText(bench::benchDevice(n)) +
                   R"(", "name": "P", "stamina": 10, "maxStamina": 20})";
    }
    return R"({"players": [)" + players + "]}";
}

// As many items as the largest list asks for, each with a name and a caption of a shop's length.
std::string gameData()
{
    std::string items;
    for (std::size_t id = 1; id <= devserver::mostEntries("itemIds"); ++id) {
        items += std::string(id > 1 ? "," : "") + R"({"itemId": )" + std::to_string(id) +
                 R"(, "name": "Item )" + std::to_string(id) + R"(", "imgFileName": "item_)" +
                 std::to_string(id) +
                 R"(.png", "caption": "Restores a little stamina; a gift from the shop, number )" +
                 std::to_string(id) + "\"}";
    }
    return R"({"items": [)" + items + "]}";
}

data::CmdGetSpecifiedItems largestRequest()
{
    data::CmdGetSpecifiedItems request;
    request.itemIds.emplace();
    for (std::size_t id = 1; id <= devserver::mostEntries("itemIds"); ++id) {
        request.itemIds->push_back(static_cast<data::Uint>(id));
    }
    return request;
}

// A socket that has upgraded and read its hello, and then, when told to go, sends up to 15 MiB
// of one message in 1 MiB fragments and never finishes it.
class UnfinishedMessage {
public:
    explicit UnfinishedMessage(std::uint16_t port) : ws_(io_)
    {
        ws_.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
        ws_.handshake("127.0.0.1", "/game");
        ws_.binary(true);
        boost::beast::flat_buffer hello;
        ws_.read(hello);
    }

    void send(const std::atomic<bool>& stop)
    {
        static const std::vector<std::uint8_t> chunk(1024 * 1024, 0x5A);
        boost::beast::error_code closed;
        for (std::size_t sent = 0; sent < UNFINISHED_MIB && !stop && !closed; ++sent) {
            ws_.write_some(false, asio::buffer(chunk), closed);
        }
    }

private:
    asio::io_context io_;
    websocket::stream<asio::ip::tcp::socket> ws_;
};

struct RunFigures {
    double idleMb = 0;
    double peakMb = 0;
    double aloneP99 = 0;
    double mixP99 = 0;
    int bigCalls = 0;
    int silentSent = 0;
};

bench::Latencies bystanderCalls(bench::BenchSocket& socket, std::int32_t& seq)
{
    bench::Latencies latencies;
    for (int i = 0; i < BYSTANDER_CALLS; ++i) {
        const auto start = Clock::now();
        if (!socket.call(++seq, data::CmdGetUserStatus{})) {
            break;
        }
        latencies.add(Clock::now() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return latencies;
}

RunFigures run(const std::string& binary, const std::string& parts)
{
    devserver::test::DevserverProcess server(
        binary, {{"players.json", seed()}, {"game.json", gameData()}},
        {"--key", "0aff10", "--seed", "{dir}/players.json", "--game-data", "{dir}/game.json"});
    const auto port = server.port();
    const auto largest = largestRequest();
    bench::BenchSocket big(port, bench::benchDevice(BIG), KEY);
    bench::BenchSocket bystander(port, bench::benchDevice(BYSTANDER), KEY);
    std::int32_t seq = 0;
    for (int i = 0; i < 20; ++i) {
        (void)big.call(++seq, largest);
        (void)bystander.call(++seq, data::CmdGetUserStatus{});
    }
    RunFigures figures;
    figures.idleMb = static_cast<double>(server.rssKb()) / 1024;
    figures.aloneP99 = bystanderCalls(bystander, seq).percentile(0.99);
    server.resetPeak();

    std::vector<std::unique_ptr<UnfinishedMessage>> unfinished;
    for (int i = 0; parts.find('h') != std::string::npos && i < HOSTILE_SOCKETS; ++i) {
        unfinished.push_back(std::make_unique<UnfinishedMessage>(port));
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> hostile;
    for (const auto& socket : unfinished) {
        hostile.emplace_back([&] { socket->send(stop); });
    }
    std::atomic<int> bigCalls{0};
    std::thread bigClient([&] {
        try {
            for (std::int32_t n = 1; parts.find('b') != std::string::npos && !stop && big.call(n, largest);
                 ++n) {
                ++bigCalls;
            }
        } catch (const std::exception&) {
        }
    });
    bench::BenchSocket silent(port, bench::benchDevice(SILENT), KEY, {4096});
    std::atomic<int> silentSent{0};
    std::thread silentClient([&] {
        const auto frame = native::ws::encodeFrame(1, largest.cmd(), data::encodeMessage(largest));
        while (parts.find('s') != std::string::npos && !stop && silent.trySend(frame)) {
            ++silentSent;
        }
    });
    figures.mixP99 = bystanderCalls(bystander, seq).percentile(0.99);
    figures.peakMb = static_cast<double>(server.peakRssKb()) / 1024;
    stop = true;
    big.abort();
    silent.abort();
    bigClient.join();
    silentClient.join();
    for (auto& thread : hostile) {
        thread.join();
    }
    figures.bigCalls = bigCalls;
    figures.silentSent = silentSent;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string binary = argc > 1 ? argv[1] : VESK_DEVSERVER_BIN;
    std::vector<double> memoryRatios;
    std::vector<double> extraMbs;
    std::vector<double> latencyRatios;
    for (int i = 0; i < RUNS; ++i) {
        const auto f = run(binary, argc > 2 ? argv[2] : "hbs");
        memoryRatios.push_back(f.peakMb / f.idleMb);
        extraMbs.push_back(f.peakMb - f.idleMb);
        latencyRatios.push_back(f.mixP99 / f.aloneP99);
        std::printf(
            "run %d: idle %.1f MB, peak %.1f MB (%.2f x); bystander p99 alone %.0f us, in the mix %.0f us "
            "(%.2f x); largest requests answered %d; requests sent unread %d\n",
            i + 1, f.idleMb, f.peakMb, memoryRatios.back(), f.aloneP99, f.mixP99, latencyRatios.back(),
            f.bigCalls, f.silentSent);
    }
    std::printf("machine: %s\n", bench::machineName().c_str());
    std::printf(
        "hostile mix (median of %d runs): peak memory %.2f x idle (+%.1f MB; target at most 1.1 x plus a "
        "few MB); bystander p99 %.2f x alone (target at most 2 x)\n",
        RUNS, bench::median(memoryRatios), bench::median(extraMbs), bench::median(latencyRatios));
    return 0;
}
