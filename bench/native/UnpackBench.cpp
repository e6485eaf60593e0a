// A full pack of about 10,000 files (200 MB; VESK_BENCH_PACK_MB changes it) streamed from the
// loopback devserver and unpacked by the native unpacker, against a plain libcurl download of the
// same pack to a file plus "tar -x" of a tar of the same files. Also prints the peak resident
// memory above the start of each unpack.

#include "LoopbackPack.hpp"
#include "RatioReporter.hpp"

#include "native/nativeutil/resunpack/ResunpackCodes.hpp"
#include "native/nativeutil/resunpack/ResunpackContext.hpp"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace vesk;
namespace fs = std::filesystem;

// Times fetching and unpacking one large pack in a single streaming step against downloading it
// with libcurl and then extracting a tar of the same files. A static fixture generates the files,
// serves the pack from this process and builds the tar before either benchmark is timed. The
// unpack benchmark polls a report queue until it sees the finishing code, while a sampler thread
// follows the resident memory of the process. Both benchmarks delete their output with the clock
// stopped, so each pass starts from an empty target.
constexpr int kFiles = 10'000;

std::uint64_t residentBytes()
{
    // The second number in statm is the resident size in pages, hence the page size factor: 1000
    // pages of 4096 bytes are 4,096,000 bytes. If the file cannot be read, the result is 0.
    std::ifstream in("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    in >> size >> resident;
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The pack on the loopback devserver, and a tar of the same files beside it.
struct Fixture {
    // The pack calls the lambda for each file while it is being built, which is why tree must be
    // declared, and so initialized, before pack. The three copies at the end read from the
    // finished pack.
    Fixture()
        : pack("vesk-unpack-bench-", bench::packBytes(200), kFiles,
               [this](const std::string& name, std::span<const std::uint8_t> bytes) {
                   const auto path = tree / name;
                   // The names contain a subdirectory, such as f0/file12.rqz, which has to exist
                   // before the stream can create the file.
                   fs::create_directories(path.parent_path());
                   std::ofstream(path, std::ios::binary)
                       .write(reinterpret_cast<const char*>(bytes.data()),
                              static_cast<std::streamsize>(bytes.size()));
               }),
          dir(pack.dir), packSize(pack.packSize), url(pack.url)
    {
        // Archiving "." relative to the tree keeps the temporary path out of the entry names, so
        // the tar unpacks cleanly into another directory. A failure is just reported here;
        // curlThenTar checks its own tar call.
        if (std::system(("tar -cf " + (dir / "tree.tar").string() + " -C " + tree.string() + " .").c_str()) !=
            0) {
            std::fprintf(stderr, "tar -c failed\n");
        }
        // The loose files are not needed once the tar exists. The tar itself lies in the pack's
        // directory and is removed with it.
        fs::remove_all(tree);
    }

    fs::path tree = fs::temp_directory_path() / ("vesk-unpack-tree-" + std::to_string(::getpid()));
    bench::LoopbackPack pack;
    fs::path dir;
    std::uint64_t packSize = 0;
    std::string url;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// Samples the resident size while it lives; peak() is the most seen above the start.
class MemorySampler {
public:
    // thread_ is the last member, so the start value, the peak and the stop flag are all
    // initialized before the thread first reads them. Moving it up would break that.
    MemorySampler()
        : start_(residentBytes()), thread_([this] {
              while (!stop_) {
                  peak_ = std::max<std::uint64_t>(peak_, residentBytes());
                  // Samples are about 5 ms apart, so a shorter spike can be missed.
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          })
    {
    }
    ~MemorySampler()
    {
        // The flag must be set before the join, since the thread loops until it sees it.
        stop_ = true;
        thread_.join();
    }
    [[nodiscard]] double peakAboveStartMiB() const
    {
        // Taking the larger value first keeps the unsigned subtraction from wrapping: with a start
        // of 100 MiB and a peak of 90 MiB the result is 0.
        return static_cast<double>(std::max(peak_.load(), start_) - start_) / (1 << 20);
    }

private:
    std::uint64_t start_;
    std::atomic<std::uint64_t> peak_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The highest peak over all passes. It is global so that main can print it after the run.
double peakMiB = 0;

void unpackFromDevserver(benchmark::State& state)
{
    auto& f = fixture();
    native::StatusQueue reports;
    native::resunpack::ResunpackContext context(reports);
    const auto base = (f.dir / "res").string();
    for (auto _ : state) {
        // Created anew in each pass, so the peak is measured from the memory in use just before
        // this unpack. The devserver runs in the same process and its memory counts too.
        const MemorySampler memory;
        native::Bytes handle;
        (void)context.resunpackStart(handle, f.url, base);
        std::string code;
        while (code != native::resunpack::FINISHED) {
            if (auto report = reports.tryPop()) {
                code = report->code;
                // The two progress codes just keep the loop going. A code other than these and the
                // finishing one is treated as a failure and ends the wait, which would otherwise
                // not end.
                if (code != native::resunpack::PROGRESS && code != native::resunpack::PROGRESS_TOTAL &&
                    code != native::resunpack::FINISHED) {
                    state.SkipWithError(("unpack failed: " + code + " " + report->level).c_str());
                    break;
                }
            } else {
                // A short sleep between polls leaves the processor to the server and the unpacker,
                // at the cost of noticing the end up to about 0.2 ms late.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        (void)context.resunpackEnd(handle);
        peakMiB = std::max(peakMiB, memory.peakAboveStartMiB());
        state.PauseTiming();
        fs::remove_all(base);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.packSize));
    state.counters["peak_rss_MiB"] = peakMiB;
}

std::size_t toFile(char* data, std::size_t size, std::size_t count, void* user)
{
    // libcurl passes a size of 1, so the item count fwrite returns equals the byte count. A
    // smaller count than it passed in makes libcurl abort the transfer.
    return std::fwrite(data, size, count, static_cast<std::FILE*>(user));
}

void curlThenTar(benchmark::State& state)
{
    auto& f = fixture();
    const auto file = f.dir / "download.pack";
    const auto out = f.dir / "untar";
    for (auto _ : state) {
        std::FILE* sink = std::fopen(file.c_str(), "wb");
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, f.url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, toFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, sink);
        const CURLcode result = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        std::fclose(sink);
        fs::create_directories(out);
        // Extracts the tar made by the fixture, not the file just downloaded: the pack is fetched
        // for the transfer cost and the tar stands for the writing of the files.
        const int tar =
            std::system(("tar -xf " + (f.dir / "tree.tar").string() + " -C " + out.string()).c_str());
        if (result != CURLE_OK || tar != 0) {
            state.SkipWithError("download or tar failed");
        }
        state.PauseTiming();
        fs::remove_all(out);
        fs::remove(file);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.packSize));
}

// Iterations(3) fixes the number of passes and becomes part of the name, as in
// curlThenTar/iterations:3/real_time. Changing it means changing the names in main.
BENCHMARK(unpackFromDevserver)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(curlThenTar)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Done first because libcurl's global setup should run before other threads are started.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int code = vesk::bench::runWithRatio(argc, argv, "unpackFromDevserver/iterations:3/real_time",
                                               "curlThenTar/iterations:3/real_time", 1.5);
    std::printf("peak resident memory above the start of an unpack = %.1f MiB (target under 64)\n", peakMiB);
    return code;
}
