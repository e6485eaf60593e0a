// Frames of the download view ("Downloading" clip and progress bar) while the native unpacker
// streams a full pack of about 50 MB (VESK_BENCH_PACK_MB changes it) from the loopback devserver
// into a temporary directory, against frames of the same view idle. Each frame is advance +
// render + finish. Prints the ratio (target: at most 1.1).

#include "LoopbackPack.hpp"
#include "RatioReporter.hpp"
#include "support/RecordingAlerts.hpp"
#include "vesk/external/FakeNativeUtilExtension.hpp"

#include "vesk/boot/BootServices.hpp"
#include "vesk/boot/ResourceUnpacker.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"

#include "engine/app/Application.hpp"
#include "engine/app/SdlWindow.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/timeline/BundleConverter.hpp"
#include "engine/timeline/TimelineBundle.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

using namespace vesk;
namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;

// A black swatch for the backdrop and a dot that the "Downloading" clip stretches and moves.
constexpr const char* kBundleJson = R"({"format": "vesk-timeline-bundle", "version": 1,
 "frameRate": 24,
 "atlases": [{"image": "loading.png", "scale": 1, "contentScaleFactor": 1, "width": 32, "height": 16,
   "regions": {"Color0xFF000000": {"x": 4, "y": 4, "w": 4, "h": 4},
               "dot": {"x": 16, "y": 0, "w": 16, "h": 16, "pivotX": 8, "pivotY": 8}}}],
 "timelines": {"loading": {"regions": ["Color0xFF000000"], "clips": {
   "Downloading": {"frames": 8, "children": [
     {"name": "bar_mc", "image": "dot", "keys": [
       {"frame": 1, "matrix": [4, 0, 0, 1, 0, 0]}, {"frame": 5, "matrix": [8, 0, 0, 1, 0, 0]}]},
     {"name": "dot_mc", "image": "dot", "keys": [
       {"frame": 1, "matrix": [1, 0, 0, 1, -60, 40]}, {"frame": 3, "matrix": [1, 0, 0, 1, -20, 40]},
       {"frame": 5, "matrix": [1, 0, 0, 1, 20, 40]}, {"frame": 7, "matrix": [1, 0, 0, 1, 60, 40]}]}]}}}}})";

// The offscreen window, its renderer and the loading bundle, shared by both runs.
struct Screen {
    engine::SdlWindow window{{.width = 640, .height = 1136, .headless = true}};
    std::unique_ptr<engine::Renderer> renderer = std::make_unique<engine::Renderer>();
    fs::path dir = fs::temp_directory_path() / ("vesk-unpack-view-bench-" + std::to_string(::getpid()));
    loading::LoadingLayer::Bundle bundle;

    Screen()
    {
        fs::create_directories(dir / "loading");
        std::ofstream(dir / "loading/loading.tlb") << kBundleJson;
        std::vector<std::uint8_t> rgba(32 * 16 * 4, 0);
        for (std::size_t pixel = 0; pixel < 32 * 16; ++pixel) {
            const std::uint8_t level = pixel % 32 >= 16 ? 255 : 0;
            rgba[pixel * 4] = rgba[pixel * 4 + 1] = rgba[pixel * 4 + 2] = level;
            rgba[pixel * 4 + 3] = 255;
        }
        engine::PngFile::write(dir / "loading/loading.png", engine::Pixels{32, 16, std::move(rgba)});
        engine::BundleConverter converter(engine::BundleConverter::defaultLookup(*renderer));
        converter.convert(dir / "loading/loading.tlb");
        converter.advanceTime(0);
        bundle = converter.bundle();
    }
    ~Screen()
    {
        bundle.reset();
        renderer.reset();
        fs::remove_all(dir);
    }
};

Screen& screen()
{
    static Screen instance;
    return instance;
}

bench::LoopbackPack& pack()
{
    static bench::LoopbackPack instance("vesk-unpack-view-pack-", bench::packBytes(50), 2'500);
    return instance;
}

// The download view on its own stage over a native extension, started on one pack.
class ViewRig {
public:
    using MakeExtension = std::function<std::unique_ptr<native::INativeUtilExtension>(native::StatusQueue&)>;

    ViewRig(const MakeExtension& make, std::string url)
        : url_(std::move(url)), extension(make(drain.queue())),
          bridge(*extension, drain, [](const std::string&) {})
    {
        services = {&application, &alerts, &juggler, &bridge, nullptr, (pack().dir / "res").string(), {}};
        open();
    }
    ~ViewRig() { close(); }

    // Starts on an empty resource directory.
    void open()
    {
        fs::remove_all(services.resDir);
        alerts.alerts.clear();
        view = std::make_shared<boot::ResourceUnpacker>(std::vector<std::string>{url_}, screen().bundle,
                                                        services);
        stage->addChild(view);
        alerts.press("続行する");
    }
    void close()
    {
        view->removeFromParent();
        view->dispose();
        view.reset();
    }
    // Until the pack's last report ("RESUNPACK_FINISHED" or an error).
    [[nodiscard]] bool unpacking() const
    {
        return application.systemIdleMode() == engine::Application::IDLE_MODE_KEEP_AWAKE;
    }
    // One frame as the frame loop runs it: reports, then advance, render and finish.
    void frame()
    {
        drain.drainPending();
        stage->advanceTime(kFrame);
        juggler.advanceTime(kFrame);
        screen().renderer->renderStage(*stage, 640, 1136);
        glFinish();
    }

private:
    std::string url_;

public:
    engine::Application application{{"1.0.0", screen().dir, screen().dir}};
    testing::RecordingAlerts alerts;
    engine::Juggler juggler;
    external::StatusDrain drain{[](const std::string&) {}};
    std::unique_ptr<native::INativeUtilExtension> extension;
    external::NativeUtil bridge;
    boot::BootServices services;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(640, 1136);
    std::shared_ptr<boot::ResourceUnpacker> view;
};

// The view as it stands half-way through a pack whose unpacker has gone quiet.
void idleView(benchmark::State& state)
{
    testing::FakeNativeUtilExtension* fake = nullptr;
    ViewRig rig(
        [&fake](native::StatusQueue& reports) {
            auto extension = std::make_unique<testing::FakeNativeUtilExtension>(reports);
            fake = extension.get();
            return extension;
        },
        pack().url);
    fake->resunpack->report("RESUNPACK_PROGRESS_TOTAL", "2500");
    fake->resunpack->report("RESUNPACK_PROGRESS", "1250");
    for (auto _ : state) {
        rig.frame();
    }
}

// The same view while the pack streams in; a finished pack is unpacked again, off the clock.
void unpackingView(benchmark::State& state)
{
    ViewRig rig(
        [](native::StatusQueue& reports) { return std::make_unique<native::NativeUtilExtension>(reports); },
        pack().url);
    int unpacks = 0;
    for (auto _ : state) {
        rig.frame();
        if (rig.unpacking()) {
            continue;
        }
        if (rig.alerts.alerts.size() > 1) {
            state.SkipWithError(("unpack failed: " + rig.alerts.alerts.back().message).c_str());
            break;
        }
        state.PauseTiming();
        ++unpacks;
        rig.close();
        rig.open();
        state.ResumeTiming();
    }
    state.counters["unpacks"] = unpacks;
}

BENCHMARK(idleView)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(unpackingView)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)screen();
    (void)pack();
    return vesk::bench::runWithRatio(argc, argv, "unpackingView/min_time:2.000/real_time",
                                     "idleView/min_time:2.000/real_time", 1.1);
}
