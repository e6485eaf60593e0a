#pragma once
// The scaffold of the load benchmarks, "a tap to the first full frame against the bare readers":
// the sample content built into a temporary resource tree, the frame stage with the native
// loader's four threads, and the root asset layer on the client's standard services with the
// shell's project loaders. A load is timed on our own code's CPU clock (every thread of this
// process but the software GPU's raster threads, so the loader threads count) from its start to
// its first drawn full frame; each frame steps the clock a whole second, so that waits on
// animations and fades cost nothing, and waits on the loader threads sleep. The files the first
// load opened are then read with the bare readers (BareReaders.hpp) as its baseline, the two in
// alternating order each round; the figures are the medians of the rounds.

#include "ui/BareReaders.hpp"
#include "ui/FrameStage.hpp"

#include "vesk/ShellParts.hpp"
#include "vesk/common/display/AnimeControlPlayer.hpp"
#include "vesk/common/display/AssetServices.hpp"
#include "vesk/common/display/CustomImageLoader.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/ScreenArgs.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "native/nativeutil/NativeUtilExtension.hpp"

#include "content/build/ContentBuilder.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vesk::bench {

// CPU seconds of every thread of this process but the software GPU's ("llvmpipe-N"), each read
// on its own CPU clock, which is exact where /proc's figures lag by a scheduler tick. Each thread's
// name is read once.
class OwnCpuClock {
public:
    static OwnCpuClock& instance()
    {
        static OwnCpuClock clock;
        return clock;
    }

    double seconds()
    {
        double total = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            const int tid = std::stoi(task.path().filename().string());
            auto found = clocks_.find(tid);
            if (found == clocks_.end()) {
                found = clocks_.emplace(tid, clockOf(task.path(), tid)).first;
            }
            timespec t{};
            if (found->second && clock_gettime(*found->second, &t) == 0) {
                total += static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
            }
        }
        return total;
    }

private:
    OwnCpuClock() = default;

    // The kernel's clock of one thread's scheduled time; none for the software GPU's threads.
    static std::optional<clockid_t> clockOf(const std::filesystem::path& task, int tid)
    {
        std::ifstream comm(task / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.starts_with("llvmpipe")) {
            return std::nullopt;
        }
        return static_cast<clockid_t>(~static_cast<unsigned>(tid) << 3U) | 6;
    }

    std::map<int, std::optional<clockid_t>> clocks_;
};

inline double ownCpuSeconds()
{
    return OwnCpuClock::instance().seconds();
}

// This thread's CPU seconds.
inline double mainThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One load of a benchmark: `prepare` brings the screen to the tap untimed, `begin` is the tap,
// `ready` the state of its first full frame, `end` leaves and disposes what was made.
struct LoadCase {
    virtual ~LoadCase() = default;
    virtual void prepare() {}
    virtual void begin() = 0;
    [[nodiscard]] virtual bool ready() = 0;
    virtual void end() = 0;
};

// The sample content built once for the program into a temporary folder: the packaged files and,
// as a download unpacks it, the newest version's whole resource tree.
class SampleTree {
public:
    SampleTree()
    {
        content::ContentBuilder().write(std::filesystem::path(VESK_SOURCE_DIR) / "content", dir / "app");
        std::filesystem::path newest;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "app/res")) {
            if (entry.is_directory() && (newest.empty() || std::stoi(entry.path().filename().string()) >
                                                               std::stoi(newest.filename().string()))) {
                newest = entry.path();
            }
        }
        std::filesystem::rename(newest, dir / utils::AssetUtil::RESOURCE_DIR_NAME);
    }
    SampleTree(const SampleTree&) = delete;
    SampleTree& operator=(const SampleTree&) = delete;
    ~SampleTree() { std::filesystem::remove_all(dir); }

    static const SampleTree& instance()
    {
        static const SampleTree tree;
        return tree;
    }

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vesk-load-bench-" + std::to_string(::getpid()));
};

class LoadStage : public FrameStage {
public:
    LoadStage()
    {
        const auto& dir = SampleTree::instance().dir;
        utils::AssetUtil::setDirectories({.storage = dir, .application = dir / "app"});
        utils::AssetUtil::initNativePkgDir();
        utils::AssetUtil::initNativeResDir();
        (void)bridge_.asyncLoaderInit(4);
        common::SspjBasedControl::installServices(
            {&juggler, common::AnimeControlPlayer::factory({&juggler, renderer.get()}), {}, {}});
        services_ = common::AssetServices::standard(juggler, *renderer);
        common::CustomImageLoader::installServices(services_);
        root = std::make_shared<common::LayeredAssets>(nullptr, services_);
        root->setPathResolver([](const std::string& path) {
            return std::filesystem::path(utils::AssetUtil::resolveNativeResFile(path));
        });
        shell = {&juggler, renderer.get(), stage, {}};
    }
    ~LoadStage()
    {
        stage->removeChildren(true);
        common::SoundManager::instance().removeAllAssets();
        root.reset();
        common::CustomImageLoader::installServices({});
        common::SspjBasedControl::installServices({});
    }

    // The packaged files and the resource tree.
    [[nodiscard]] static std::vector<std::filesystem::path> trees()
    {
        return {utils::AssetUtil::pkgDir(), utils::AssetUtil::resDir()};
    }

    // Hands the screen the root layer and the parameter, as the navigator does, and shows it.
    template <typename Screen>
    void show(const std::shared_ptr<Screen>& screen, std::any parameter = {})
    {
        auto args = std::make_shared<common::ScreenArgs>();
        args->assets = root;
        args->nextScreenParameter = std::move(parameter);
        screen->setScreenArgs(std::move(args));
        stage->addChild(screen);
        screen->validate();
    }
    // Takes the screen off the stage and disposes it, as leaving it does.
    template <typename Screen>
    void leave(std::shared_ptr<Screen>& screen)
    {
        stage->removeChild(*screen, true);
        screen.reset();
    }

    // One frame of a second: the native loader's reports, the scheduler and the stage.
    void step()
    {
        drain_.drainPending();
        juggler.advanceTime(1.0);
        stage->advanceTime(1.0);
    }
    // Steps until `done` holds, sleeping between the steps while it does not; throws after a
    // minute of wall-clock time.
    void stepUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                throw std::runtime_error("the load did not reach its first full frame");
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            step();
        }
    }
    // Our own code's CPU seconds from the tap to the first full frame drawn; the case ends after.
    // Given a list, the packaged and resource files opened over that span go into it.
    double timeLoad(LoadCase& load, std::vector<std::filesystem::path>* opened = nullptr)
    {
        load.prepare();
        std::optional<OpenedFiles> watch;
        if (opened != nullptr) {
            watch.emplace(trees());
        }
        const auto uploadsBefore = renderer->textureTime();
        const double start = ownCpuSeconds();
        const double mainStart = mainThreadSeconds();
        load.begin();
        stepUntil([&] { return load.ready(); });
        draw();
        const double seconds = ownCpuSeconds() - start;
        lastMainSeconds = mainThreadSeconds() - mainStart;
        lastUploadSeconds = std::chrono::duration<double>(renderer->textureTime() - uploadsBefore).count();
        if (watch) {
            const auto files = watch->collect();
            opened->assign(files.begin(), files.end());
        }
        load.end();
        for (int i = 0; i < 3; ++i) {
            step();
        }
        return seconds;
    }

    std::shared_ptr<common::LayeredAssets> root;
    ShellContext shell;
    // Of the last timed load: the renderer's wall time in the driver's texture uploads on this
    // thread (the software GPU's copies, and its waits, which take no CPU time), and this
    // thread's CPU share.
    double lastUploadSeconds = 0;
    double lastMainSeconds = 0;

private:
    external::StatusDrain drain_{[](const std::string&) {}};
    native::NativeUtilExtension extension_{drain_.queue()};
    external::NativeUtil bridge_{extension_, drain_, [](const std::string&) {}};
    common::AssetServices services_;
};

// A load case on the stage, with the shell's maker of screen project loaders, whose services live
// as long as the case.
class ScreenLoadCase : public LoadCase {
protected:
    explicit ScreenLoadCase(LoadStage& rig) : rig_(rig) {}

    LoadStage& rig_;
    std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()> makeLoader_ =
        screenProjectLoader(rig_.shell);
};

inline double bareSeconds(const std::vector<std::filesystem::path>& files)
{
    const double start = ownCpuSeconds();
    std::size_t bytes = 0;
    for (const auto& file : files) {
        bytes += readBare(file);
    }
    benchmark::DoNotOptimize(bytes);
    return ownCpuSeconds() - start;
}

namespace detail {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace detail

// Registers `name`: one load case made on the stage, a warm load that finds its files, then each
// iteration one timed load and one bare read of the same files, in alternating order. Counters:
// own_ms, bare_ms, main_thread_ms (this thread's share of own_ms) and upload_wall_ms (medians),
// ratio (median of the rounds' ratios), ratio_less_uploads (the same with the upload wall time
// taken off our own: a floor, as that time holds the driver's waits too) and files.
template <typename MakeCase>
void registerLoadBenchmark(const char* name, double target, MakeCase makeCase, int rounds = 9)
{
    benchmark::RegisterBenchmark(
        name,
        [name, target, makeCase](benchmark::State& state) {
            LoadStage rig;
            std::unique_ptr<LoadCase> load = makeCase(rig);
            std::vector<std::filesystem::path> files;
            (void)rig.timeLoad(*load, &files);
            std::vector<double> own, bare, ratios, uploads, floors, mains;
            for (auto _ : state) {
                double a = 0, b = 0;
                if (own.size() % 2 == 0) {
                    a = rig.timeLoad(*load);
                    b = bareSeconds(files);
                } else {
                    b = bareSeconds(files);
                    a = rig.timeLoad(*load);
                }
                state.SetIterationTime(a);
                uploads.push_back(rig.lastUploadSeconds);
                mains.push_back(rig.lastMainSeconds);
                floors.push_back(b > 0 ? std::max(a - rig.lastUploadSeconds, 0.0) / b : 0);
                own.push_back(a);
                bare.push_back(b);
                ratios.push_back(b > 0 ? a / b : 0);
            }
            const double ratio = detail::median(ratios);
            state.counters["own_ms"] = detail::median(own) * 1e3;
            state.counters["bare_ms"] = detail::median(bare) * 1e3;
            state.counters["upload_wall_ms"] = detail::median(uploads) * 1e3;
            state.counters["main_thread_ms"] = detail::median(mains) * 1e3;
            state.counters["ratio_less_uploads"] = detail::median(floors);
            state.counters["ratio"] = ratio;
            state.counters["target"] = target;
            state.counters["files"] = static_cast<double>(files.size());
            std::printf(
                "%s: own %.2f ms (%.2f ms on the frame thread, %.2f ms of upload wall time), bare %.2f ms "
                "over %zu files, ratio %.2f (target at most %.2f; %.2f less the uploads)\n",
                name, detail::median(own) * 1e3, detail::median(mains) * 1e3, detail::median(uploads) * 1e3,
                detail::median(bare) * 1e3, files.size(), ratio, target, detail::median(floors));
        })
        ->UseManualTime()
        ->Iterations(rounds)
        ->Unit(benchmark::kMillisecond);
}

// The same for a case made from the stage alone; true, for a namespace-scope constant.
template <typename Case>
bool registerLoadCase(const char* name, double target, int rounds = 9)
{
    registerLoadBenchmark(
        name, target, [](LoadStage& rig) { return std::make_unique<Case>(rig); }, rounds);
    return true;
}

} // namespace vesk::bench
