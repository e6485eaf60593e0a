// The loader's throughput on 4 workers against 1 worker for 500 small mixed loads, and the main
// thread's share of one completion through the bridge (collect, serve the queue, dispatch).

#include "RatioReporter.hpp"

#include "vesk/external/NativeUtil.hpp"
#include "vesk/io/NativeConstants.hpp"

#include "native/nativeutil/AsyncLoaderContext.hpp"
#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include "native/nativeutil/JpegFixture.hpp"
#include "native/support/WriteFile.hpp"
#include "vesk/external/FakeNativeUtilExtension.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace vesk;
namespace fs = std::filesystem;

// Measures two sides of asynchronous loading: how fast a pool of workers gets through 500 real
// files, and how long the calling thread needs to take in completions that are already queued.
// mixedLoads cycles through four small files that a shared fixture writes to disk, submitting
// until a load is refused and then polling for reports. bridgeCompletion uses a scripted loader
// instead of disk and workers, and stops the clock while it queues a batch. main turns the times
// into a worker ratio and a cost per completion.
constexpr int kLoads = 500;

// The default member initializers run before the constructor body, so dir and documents are ready
// when the files are written. The directory goes away with the static instance at exit.
struct Fixture {
    Fixture()
    {
        fs::create_directories(dir);
        const std::string xml(8192, 'x');
        testing::writeFile(dir / "a.xmlz", native::ZContainer::write(native::Bytes(xml.begin(), xml.end())));
        testing::writeFile(dir / "b.bin", std::string(4096, 'b'));
        testing::writeFile(dir / "c.rqz",
                           native::RqzContainer::write(native::Bytes(64 * 64 * 4, 7), 64, 64, 1.0F));
        testing::writeFile(dir / "d.jpg", testing::gradientJpeg(128, 96));
        documents->set(dir.string());
    }
    ~Fixture() { fs::remove_all(dir); }

    fs::path dir = fs::temp_directory_path() / ("vesk-loader-bench-" + std::to_string(::getpid()));
    std::shared_ptr<native::DocumentPath> documents = std::make_shared<native::DocumentPath>();
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void mixedLoads(benchmark::State& state)
{
    // Each entry is a file name and the load type passed with it. Indexing by started % 4 spreads
    // the 500 loads evenly, 125 per file.
    static const std::pair<const char*, int> kFiles[] = {
        {"a.xmlz", 1}, {"b.bin", 0}, {"c.rqz", 2}, {"d.jpg", 3}};
    for (auto _ : state) {
        native::StatusQueue reports;
        // A new loader per pass, so setting up and tearing down the workers counts as part of the
        // time. It is declared after the queue it reports to and is therefore destroyed first.
        native::AsyncLoaderContext loader(reports, fixture().documents);
        (void)loader.asyncLoaderInit(static_cast<unsigned>(state.range(0)));
        int started = 0;
        int done = 0;
        bool busy = false;
        while (done < kLoads) {
            // Like the bridge: a refused load is tried again after the next completion.
            if (started < kLoads && !busy) {
                const auto& [path, type] = kFiles[started % 4];
                // A negative result means the load was refused. started does not move then, so the
                // same file is offered again later.
                if (loader.asyncLoaderLoad(path, type, {}) >= 0) {
                    ++started;
                } else {
                    busy = true;
                }
                // Keeps submitting before it polls, so the loader stays as full as it allows.
                continue;
            }
            // tryPop returns empty when nothing has finished, and the loop then spins.
            if (const auto report = reports.tryPop()) {
                busy = false;
                native::LoadContent content;
                // The report's code is the load id as decimal text.
                loader.asyncLoaderGetContent(std::stoi(report->code), content);
                benchmark::DoNotOptimize(content.data.data());
                ++done;
            }
        }
    }
}

// Completions of 64 KiB loads through the bridge over a scripted loader, timed per completion.
void bridgeCompletion(benchmark::State& state)
{
    // main divides the batch time by a literal 100, so the two must change together. A batch of
    // 400,000 ns prints as 4.00 us.
    constexpr int kBatch = 100;
    external::StatusDrain drain;
    testing::FakeNativeUtilExtension extension(drain.queue());
    external::NativeUtil bridge(extension, drain, [](const std::string&) {});
    (void)bridge.asyncLoaderInit(4);
    std::size_t received = 0;
    auto loader = std::make_shared<external::AsyncLoader>(bridge);
    loader->addEventListener(external::AsyncLoaderEvent::COMPLETE, [&received](engine::Event& event) {
        received += external::AsyncLoaderEvent::from(event)->loadData()->data->size();
    });
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i) {
            // Read before load() so that the scripted completion below carries the id this load is
            // about to take.
            const int id = extension.loader->nextId;
            loader->load("f.bin", io::NativeConstants::FILE_TYPE_RAW);
            extension.loader->complete(id, {.data = native::Bytes(64 << 10)});
        }
        // Loads and completions are queued by now, so the clock covers just the delivery of the
        // batch to the listener.
        state.ResumeTiming();
        drain.drainPending();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    benchmark::DoNotOptimize(received);
}

// Wall time is used because the loading happens on other threads, whose work the main thread's CPU
// time would miss. It also adds /real_time to the names main looks up.
BENCHMARK(mixedLoads)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bridgeCompletion)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("machine: %s\n", bench::machineName().c_str());
    // Stays 0 if either run has no time, which skips the line below. Throughput is the inverse of
    // time, so 80 ms on one worker and 20 ms on four print 4.00.
    const double four =
        reporter.time("mixedLoads/1/real_time") > 0 ? reporter.time("mixedLoads/4/real_time") : 0;
    if (four > 0) {
        std::printf("throughput ratio 4 workers / 1 worker = %.2f (target at least 3)\n",
                    reporter.time("mixedLoads/1/real_time") / four);
    }
    // The reporter's time is per batch, in the benchmark's unit (ns).
    std::printf("main thread per completion = %.2f us (target at most 5)\n",
                reporter.time("bridgeCompletion/real_time") / 100.0 / 1000.0);
    return 0;
}
