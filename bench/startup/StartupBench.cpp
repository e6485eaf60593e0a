// From a fresh process's start to the first frame of the caution picture, with the sample packs
// already unpacked: the client wired as the executable wires it, against the devserver in this
// process. The time splits into waiting on the devserver (the configuration step), the renderer
// (the window's GL context, the renderer's GL programs and the client's own drawing of each frame,
// to the end of its drawing) and our own code (the rest: making the client, the logo, the
// configuration's use, the assets and projects). The baseline
// reads the same files with the bare readers in one loop: LZ4 for the "z" containers, pugixml for their XML,
// the RQZ layout through LZ4, libjpeg and libpng for the pictures, plain reads for the sounds. Prints the
// ratio of our own code to the baseline (target at most 1.5). The client sends its analytics under a
// bench tracking id, and the timing hits it sends on the way are reported beside the split.

#include "BareReaders.hpp"
#include "RatioReporter.hpp"

#include "e2e/PackContent.hpp"
#include "e2e/road/HeadlessClient.hpp"

#include "content/build/ContentBuilder.hpp"
#include "devserver/DevServer.hpp"

#include <GLES2/gl2.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using State = vesk::boot::BootScreen::State;
using Clock = std::chrono::steady_clock;

// The sample content and its packs, the devserver, and a client run that unpacked the packs.
class Installed {
public:
    Installed()
    {
        vesk::content::ContentBuilder().write(fs::path(VESK_SOURCE_DIR) / "content", dir_ / "app");
        vesk::e2e::packContent(dir_ / "respack", dir_ / "app/res");
        vesk::devserver::DevServerOptions options;
        options.dbPath = (dir_ / "devserver.db").string();
        options.gameDataJson =
            vesk::bench::readWholeFile(fs::path(VESK_SOURCE_DIR) / "content/devserver/game_data.json");
        options.configXml =
            vesk::bench::readWholeFile(fs::path(VESK_SOURCE_DIR) / "content/devserver/client-config.xml");
        options.respackDir = (dir_ / "respack").string();
        server_ = std::make_unique<vesk::devserver::DevServer>(std::move(options));
        server_->start();
        std::ofstream(dir_ / "app/pkg/ConfigUrl")
            << "http://127.0.0.1:" << server_->port() << "/config/client-{0}-{1}.cfg\n";

        vesk::e2e::HeadlessClient client(dir_ / "app", dir_ / "data");
        const bool unpacked = client.waitUntil([&] {
            auto& alerts = client.alerts().alerts;
            if (!alerts.empty() && alerts.back().open) {
                client.alerts().press(alerts.back().labels().front());
            }
            return client.bootState() == State::Caution;
        });
        if (!unpacked) {
            throw std::runtime_error("the first start did not reach the caution picture");
        }
        resourceDirectory_ = client.resourceDirectory();
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
    ~Installed()
    {
        server_.reset();
        fs::remove_all(dir_);
    }

    [[nodiscard]] fs::path app() const { return dir_ / "app"; }
    [[nodiscard]] fs::path data() const { return dir_ / "data"; }
    [[nodiscard]] const fs::path& resourceDirectory() const { return resourceDirectory_; }
    // The files a start opens before its first caution frame.
    [[nodiscard]] const std::vector<fs::path>& startFiles()
    {
        if (startFiles_.empty()) {
            vesk::bench::OpenedFiles opened({app() / "pkg", resourceDirectory_});
            vesk::e2e::HeadlessClient client(app(), data());
            (void)client.waitUntil(
                [&] { return client.bootState() == State::Caution && client.boot()->image(); });
            const auto files = opened.collect();
            startFiles_.assign(files.begin(), files.end());
        }
        return startFiles_;
    }

private:
    fs::path dir_ = fs::temp_directory_path() / ("vesk-startup-bench-" + std::to_string(::getpid()));
    std::unique_ptr<vesk::devserver::DevServer> server_;
    fs::path resourceDirectory_;
    std::vector<fs::path> startFiles_;
};

Installed& installed()
{
    static Installed instance;
    return instance;
}

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Manual time: our own code's share of one start.
void startToCaution(benchmark::State& state)
{
    auto& install = installed();
    double devserver = 0;
    double renderer = 0;
    double total = 0;
    // Our own code's time by step: making the client, the logo until the boot screen, the assets.
    double making = 0;
    double logo = 0;
    double assets = 0;
    // The client's own timing hits, milliseconds by variable.
    std::map<std::string, double> timingHits;
    for (auto _ : state) {
        const auto start = Clock::now();
        double waiting = 0;
        vesk::e2e::HeadlessClient client(install.app(), install.data(), "UA-0000000-1");
        // The window's GL context and the renderer's GL programs are the renderer's share of it.
        double drawing = seconds(client.rendererTime());
        making += seconds(Clock::now() - start) - drawing;
        for (;;) {
            const auto before = Clock::now();
            const auto drawnBefore = client.rendererTime();
            const auto was = client.bootState();
            client.step();
            const auto stepped = Clock::now();
            // The frame's drawing ends here, not in the next step's first GL call.
            glFinish();
            const auto drawn = Clock::now();
            const double frameDrawing = seconds(client.rendererTime() - drawnBefore);
            drawing += frameDrawing + seconds(drawn - stepped);
            const double own = seconds(stepped - before) - frameDrawing;
            const auto now = client.bootState();
            if (now == State::Configuration && was == State::Configuration) {
                waiting += own;
            } else if (!was) {
                logo += own;
            } else if (was == State::LoadingAssets) {
                assets += own;
            }
            if (client.bootState() == State::Caution && client.boot()->image()) {
                break;
            }
            if (drawn - start > std::chrono::seconds(60)) {
                state.SkipWithError("no caution picture within a minute");
                return;
            }
        }
        const double elapsed = seconds(Clock::now() - start);
        state.SetIterationTime(elapsed - waiting - drawing);
        for (const auto& hit : client.analyticsHits()) {
            if (hit.get("t") == "timing") {
                timingHits[hit.get("utv").value_or("")] += std::stod(hit.get("utt").value_or("0"));
            }
        }
        devserver += waiting;
        renderer += drawing;
        total += elapsed;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["devserver_ms"] = 1000 * devserver / n;
    state.counters["renderer_ms"] = 1000 * renderer / n;
    state.counters["total_ms"] = 1000 * total / n;
    state.counters["make_ms"] = 1000 * making / n;
    state.counters["logo_ms"] = 1000 * logo / n;
    state.counters["assets_ms"] = 1000 * assets / n;
    for (const auto& [variable, milliseconds] : timingHits) {
        state.counters["hit_" + variable + "_ms"] = milliseconds / n;
    }
}

void bareReaders(benchmark::State& state)
{
    const auto& files = installed().startFiles();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto& file : files) {
            bytes += vesk::bench::readBare(file);
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["files"] = static_cast<double>(files.size());
}

BENCHMARK(startToCaution)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(bareReaders)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vesk::bench::runWithRatio(argc, argv, "startToCaution/iterations:5/manual_time", "bareReaders",
                                     1.5);
}
