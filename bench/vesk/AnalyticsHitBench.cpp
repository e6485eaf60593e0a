// The frame loop's cost of sending analytics hits through the HTTP client, against building and
// percent-encoding the same form bodies alone, measured per frame on the frame loop's thread. Targets: at
// most 1.2 for one hit and for a burst of 100 hits in one frame.

#include "vesk/metrics/HitForm.hpp"
#include "vesk/metrics/HttpHitSender.hpp"
#include "vesk/metrics/Tracker.hpp"

#include "ui/RatioReporter.hpp"

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>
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

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Between two frames the frame loop waits for the next one; the threads behind it work then.
void waitForNextFrame()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Each iteration is one frame that builds its hits' bodies; only that is timed.
void buildAndEncode(benchmark::State& state)
{
    const int hits = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < hits; ++i) {
            benchmark::DoNotOptimize(formBody());
        }
        state.SetIterationTime(seconds(Clock::now() - start));
        waitForNextFrame();
    }
}

// Each iteration is one frame that sends its hits: the frame loop's whole share, since the relay
// and the HTTP worker do the rest, between frames.
void sendThroughHttpClient(benchmark::State& state)
{
    const int hits = static_cast<int>(state.range(0));
    std::atomic<int> failed{0};
    auto sender = std::make_shared<vesk::metrics::HttpHitSender>([&](const std::string&) { ++failed; });
    Tracker::reset();
    Tracker::setServices({{"Other", "1.0.0"},
                          sender,
                          nullptr,
                          "http://127.0.0.1:" + std::to_string(closedPort()) + "/collect"});
    Tracker::setTrackingId("UA-12345678-1");
    (void)Tracker::clientId();
    int sent = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < hits; ++i) {
            Tracker::sendScreenView(kScreen);
        }
        state.SetIterationTime(seconds(Clock::now() - start));
        sent += hits;
        waitForNextFrame();
    }
    // Every request fails at the closed port; all of them went through.
    while (failed.load() < sent) {
        sender->flush();
        waitForNextFrame();
    }
    Tracker::reset();
}

// Fixed counts: every hit becomes a real request, which the HTTP worker must get through.
BENCHMARK(buildAndEncode)->Arg(1)->Iterations(3000)->UseManualTime();
BENCHMARK(buildAndEncode)->Arg(100)->Iterations(300)->UseManualTime();
BENCHMARK(sendThroughHttpClient)->Arg(1)->Iterations(3000)->UseManualTime();
BENCHMARK(sendThroughHttpClient)->Arg(100)->Iterations(300)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    vesk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("machine: %s\n", vesk::bench::machineName().c_str());
    const std::pair<const char*, const char*> runs[] = {{"1", "3000"}, {"100", "300"}};
    for (const auto& [arg, iterations] : runs) {
        const std::string suffix = std::string("/") + arg + "/iterations:" + iterations + "/manual_time";
        const double base = reporter.time("buildAndEncode" + suffix);
        const double sent = reporter.time("sendThroughHttpClient" + suffix);
        if (base > 0) {
            std::printf("ratio sendThroughHttpClient/%s / buildAndEncode/%s = %.2f (target at most 1.20)\n",
                        arg, arg, sent / base);
        }
    }
    return 0;
}
