// A pipelined flood against the vesk-devserver executable: one client keeps 64 status requests
// (50100) in flight until 60,000 are answered, while a bystander on its own socket asks one at a
// time every 2 ms. Prints the flood's requests a second and the bystander's latency during it,
// beside the bystander alone; the median of five runs.

#include "BenchSocket.hpp"
#include "devserver/support/DevserverProcess.hpp"
#include "Latencies.hpp"
#include "ui/RatioReporter.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/rules/AccountRules.hpp"

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

using namespace vesk;
using Clock = std::chrono::steady_clock;

constexpr int WINDOW = 64;
constexpr int FLOOD_REQUESTS = 60000;
constexpr int RUNS = 5;
const std::vector<std::uint8_t> KEY{0x0a, 0xff, 0x10};

std::string seed()
{
    std::string players;
    for (std::uint32_t n = 1; n <= 2; ++n) {
        players += std::string(n > 1 ? "," : "") + R"({"uiid": ")" + data::uidText(bench::benchDevice(n)) +
                   R"(", "name": "P", "stamina": 10, "maxStamina": 20})";
    }
    return R"({"players": [)" + players + "]}";
}

// Calls every 2 ms until told to stop, or `count` times.
bench::Latencies bystander(std::uint16_t port, const std::atomic<bool>& stop, int count)
{
    bench::BenchSocket socket(port, bench::benchDevice(2), KEY);
    bench::Latencies latencies;
    for (int seq = 1; !stop && seq <= count; ++seq) {
        const auto start = Clock::now();
        if (!socket.call(seq, data::CmdGetUserStatus{})) {
            break;
        }
        latencies.add(Clock::now() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return latencies;
}

// Requests a second.
double flood(std::uint16_t port)
{
    bench::BenchSocket socket(port, bench::benchDevice(1), KEY);
    const data::CmdGetUserStatus request;
    const auto start = Clock::now();
    int sent = 0;
    for (; sent < WINDOW; ++sent) {
        socket.send(sent + 1, request);
    }
    for (int answered = 0; answered < FLOOD_REQUESTS; ++answered) {
        if (!socket.receive()) {
            return 0;
        }
        if (sent < FLOOD_REQUESTS) {
            socket.send(++sent, request);
        }
    }
    return FLOOD_REQUESTS / std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    // Another build of the executable may be given, to compare.
    devserver::test::DevserverProcess server(argc > 1 ? argv[1] : VESK_DEVSERVER_BIN,
                                             {{"players.json", seed()}},
                                             {"--key", "0aff10", "--seed", "{dir}/players.json"});
    std::vector<double> rates;
    std::vector<double> p50s;
    std::vector<double> p99s;
    std::vector<double> aloneP99s;
    for (int run = 0; run < RUNS; ++run) {
        const std::atomic<bool> never{false};
        aloneP99s.push_back(bystander(server.port(), never, 500).percentile(0.99));
        std::atomic<bool> done{false};
        bench::Latencies during;
        std::thread side([&] { during = bystander(server.port(), done, 1 << 30); });
        rates.push_back(flood(server.port()));
        done = true;
        side.join();
        p50s.push_back(during.percentile(0.5));
        p99s.push_back(during.percentile(0.99));
        std::printf(
            "run %d: %.0f requests/s; bystander p50 %.0f us, p99 %.0f us (%zu calls); alone p99 %.0f us\n",
            run + 1, rates.back(), p50s.back(), p99s.back(), during.size(), aloneP99s.back());
    }
    std::printf("machine: %s\n", bench::machineName().c_str());
    std::printf("flood: %.0f requests/s (median of %d runs); bystander during it p50 %.0f us, p99 %.0f us; "
                "alone p99 %.0f us\n",
                bench::median(rates), RUNS, bench::median(p50s), bench::median(p99s),
                bench::median(aloneP99s));
    return 0;
}
