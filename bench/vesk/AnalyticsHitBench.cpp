// The frame loop's cost of sending analytics hits through the HTTP client, against building and
// percent-encoding the same form bodies alone, measured per frame on the frame loop's thread. Targets: at most 1.2 for one hit and for a burst
// of 100 hits in one frame.

#include "vesk/metrics/HitForm.hpp"
#include "vesk/metrics/HttpHitSender.hpp"
#include "vesk/metrics/Tracker.hpp"

#include "engine/app/HttpClient.hpp"

#include "ui/RatioReporter.hpp"

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

using vesk::metrics::HitForm;
using vesk::metrics::Tracker;

// A loopback port that refuses connections, so the worker's requests end at once.
int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

const std::string kScreen = "hexMap";

std::string formBody()
{
    HitForm form;
    form.add("v", "1");
    form.add("tid", "UA-12345678-1");
    form.add("cid", "0123ABCD-0123-4567-89AB-89ABCDEF0123");
    form.add("an", "VESK");
    form.add("av", "Other 1.0.0");
    form.add("ds", "app");
    form.add("cd", kScreen);
    form.add("t", "screenview");
    return form.encode();
}

// Time of one frame's part on the calling thread only.
template <typename Work>
void timeFrame(benchmark::State& state, Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void buildAndEncode(benchmark::State& state)
{
    const int hits = static_cast<int>(state.range(0));
    for (auto _ : state) {
        timeFrame(state, [&] {
            for (int i = 0; i < hits; ++i) {
                benchmark::DoNotOptimize(formBody());
            }
        });
    }
}

// Each iteration is one frame that sends its hits; between frames the relay and the HTTP
// worker get through them, as they do while the frame loop waits for the next frame.
void sendThroughHttpClient(benchmark::State& state)
{
    const int hits = static_cast<int>(state.range(0));
    vesk::engine::HttpClient client;
    auto sender = std::make_shared<vesk::metrics::HttpHitSender>(client, [](const std::string&) {});
    Tracker::reset();
    Tracker::setServices({{"Other", "1.0.0"}, sender, nullptr,
                          "http://127.0.0.1:" + std::to_string(closedPort()) + "/collect"});
    Tracker::setTrackingId("UA-12345678-1");
    (void)Tracker::clientId();
    for (auto _ : state) {
        timeFrame(state, [&] {
            for (int i = 0; i < hits; ++i) {
                Tracker::sendScreenView(kScreen);
            }
        });
        sender->flush();
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(hits)) {
            client.waitForCompletion(std::chrono::milliseconds(100));
            done += client.dispatchCompletions();
        }
    }
    Tracker::reset();
}

BENCHMARK(buildAndEncode)->Arg(1)->Arg(100)->Iterations(3000)->UseManualTime();
BENCHMARK(sendThroughHttpClient)->Arg(1)->Arg(100)->Iterations(3000)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    vesk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("machine: %s\n", vesk::bench::machineName().c_str());
    for (const char* arg : {"1", "100"}) {
        const std::string suffix = std::string("/") + arg + "/iterations:3000/manual_time";
        const double base = reporter.time("buildAndEncode" + suffix);
        const double sent = reporter.time("sendThroughHttpClient" + suffix);
        if (base > 0) {
            std::printf("ratio sendThroughHttpClient/%s / buildAndEncode/%s = %.2f (target at most 1.20)\n", arg,
                        arg, sent / base);
        }
    }
    return 0;
}
