// A dressed avatar of 8 items loaded from cold (10 RQZ decodes and uploads) against the same 10
// native loads and uploads made directly; a read back from the avatar cache against a bare map
// lookup; and the texture bytes an avatar keeps over 20 reloads.

#include "RatioReporter.hpp"

#include "vesk/common/avatar/ClothedAvatarCache.hpp"
#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/external/AsyncLoader.hpp"
#include "vesk/external/AsyncLoaderEvent.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/io/NativeConstants.hpp"
#include "vesk/model/data/ClothesItem.hpp"
#include "vesk/sspjplayer/util/AltCompressionAlgorithm.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Renderer.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"

#include "support/AvatarScene.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <thread>
#include <unistd.h>

namespace {

using namespace vesk;
namespace fs = std::filesystem;
namespace scene = testing::avatar;

// Sets up a headless renderer, the native loader and a temporary folder of pictures, which the
// benchmarks share through fixture(). Loads are started on the bridge and finish only as drain is
// emptied, so both load and directLoads poll it until their results are in. The avatar path goes
// through dressed and load, while the direct path reads the names from files() and uploads the
// pictures itself. Textures from both paths are made by the same counting object, whose total of
// live bytes twentyReloads reads.
struct Fixture {
    Fixture()
    {
        // Leftovers in the folder are deleted first. The storage directory is set before the
        // resource directory is initialised, and the pictures are in place before a benchmark asks
        // for them.
        fs::remove_all(dir);
        utils::AssetUtil::setDirectories({.storage = dir});
        utils::AssetUtil::initNativeResDir();
        scene::writePictures(dir / "res");
        (void)bridge.asyncLoaderInit(4);
        // The context carries plain pointers to two members of this object, so projects made with
        // it must not load after the fixture is gone.
        auto ctx = std::make_shared<sspjplayer::LoaderContext>();
        ctx->nativeUtil = &bridge;
        ctx->textures = &textures;
        ctx->log = [](const std::string&) {};
        context = ctx;
        base = scene::buildBase(textures);
    }
    ~Fixture() { fs::remove_all(dir); }

    // Character 2 in one item per slot: its head, body and 8 items are read.
    [[nodiscard]] std::shared_ptr<common::ClothedAvatarProject> dressed() const
    {
        // Each call makes a new project with its own clothes, sharing only the base, the options
        // and the context, so no avatar starts with another one's pictures. Slots 0 to 7 also
        // index ITEM_FILES.
        auto clothes = model::CharClothes::empty();
        for (std::uint32_t slot = 0; slot < 8; ++slot) {
            clothes->update(model::ClothesItem::fromImagePath(slot, scene::ITEM_FILES[slot]));
        }
        return std::make_shared<common::ClothedAvatarProject>(base, 2, clothes, options, context);
    }

    // The same ten files as resource paths.
    [[nodiscard]] static std::vector<std::string> files()
    {
        // The head and body names carry the same character number, 2, that dressed() passes. If
        // one changes, the other has to follow, or the two benchmarks no longer read the same
        // pictures.
        std::vector<std::string> list{"avatar/image/avatar_head_ch02.rqz",
                                      "avatar/image/avatar_body_ch02.rqz"};
        for (const char* item : scene::ITEM_FILES) {
            list.push_back(std::string("common/image/clothes/") + item + ".rqz");
        }
        return list;
    }

    void load(common::ClothedAvatarProject& avatar)
    {
        // The callback writes to a local variable by reference, so the method must not return
        // before it has run. The flag is a plain bool, which relies on the callback coming on this
        // thread, from the load call or from drainPending; the yield leaves processor time to the
        // loader threads.
        bool done = false;
        avatar.load([&](common::ClothedAvatarProject&, const std::optional<std::string>&) { done = true; });
        while (!done) {
            drain.drainPending();
            std::this_thread::yield();
        }
    }

    // The process id in the name keeps two runs at the same time from deleting each other's
    // pictures.
    fs::path dir = fs::temp_directory_path() / ("vesk-avatar-bench-" + std::to_string(::getpid()));
    // The order of these members is also their order of construction: the textures need the
    // renderer, the extension needs the drain's queue, and the bridge needs both the extension and
    // the drain. Destruction runs the other way.
    engine::SdlWindow window{{.width = 64, .height = 64, .headless = true}};
    engine::Renderer renderer;
    scene::CountingTextures textures{renderer};
    external::StatusDrain drain{[](const std::string&) {}};
    native::NativeUtilExtension extension{drain.queue()};
    external::NativeUtil bridge{extension, drain, [](const std::string&) {}};
    sspjplayer::LoaderContextPtr context;
    std::shared_ptr<const sspjplayer::LoaderOptions> options =
        std::make_shared<const sspjplayer::LoaderOptions>(sspjplayer::AltCompressionAlgorithm::NATIVE_LZ4);
    std::shared_ptr<sspjplayer::Project> base;
};

Fixture& fixture()
{
    // Built on the first call, which the benchmarks make before their timed loops, so the setup is
    // not measured. It then lives until the program exits.
    static Fixture instance;
    return instance;
}

void avatarColdLoad(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // A new avatar in each pass keeps the load cold. Making it and disposing of it are part of
        // the measured time.
        const auto avatar = f.dressed();
        f.load(*avatar);
        benchmark::DoNotOptimize(avatar->project()->disposableObjects().size());
        avatar->dispose();
    }
}

// The ten RQZ files read by the native loader and uploaded into textures, side by side.
void directLoads(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::vector<std::string> files = Fixture::files();
    for (auto _ : state) {
        // These three live for one pass, so its textures are released before the next begins. The
        // listeners write to made, which is declared first and therefore destroyed last, after the
        // loaders.
        std::vector<std::shared_ptr<engine::Texture>> made;
        std::vector<std::shared_ptr<external::AsyncLoader>> loaders;
        std::vector<external::AsyncLoader::ListenerId> handles;
        for (const std::string& file : files) {
            auto loader = std::make_shared<external::AsyncLoader>(f.bridge);
            // The listener is added before load is called, so the completion can't be missed. It
            // appends to made without a lock, which relies on events being delivered on this
            // thread.
            handles.push_back(loader->addEventListener(
                external::AsyncLoaderEvent::COMPLETE, [&f, &made](engine::Event& event) {
                    auto& data = *external::AsyncLoaderEvent::from(event)->loadData();
                    // A missing width or height counts as 0 and a missing scale as 1.
                    auto texture = f.textures.createTexture(data.width.value_or(0), data.height.value_or(0),
                                                            data.scale.value_or(1), engine::TextureOptions{});
                    f.textures.upload(*texture, *data.data);
                    made.push_back(std::move(texture));
                }));
            loader->load(utils::AssetUtil::resolveNativeResFile(file), io::NativeConstants::FILE_TYPE_RQZ);
            loaders.push_back(std::move(loader));
        }
        // The loop counts finished uploads, not started loads, so the measured time runs until the
        // last picture is in its texture.
        while (made.size() < files.size()) {
            f.drain.drainPending();
            std::this_thread::yield();
        }
        benchmark::DoNotOptimize(made.data());
    }
}

void cacheRead(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto avatar = f.dressed();
    // The avatar is loaded before the cache takes it over, so the loop measures only the reading.
    // Key 2 is the character that dressed() makes.
    f.load(*avatar);
    common::ClothedAvatarCache cache;
    cache.update(*avatar);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.getProject(2));
    }
    cache.clearAll();
}

void mapLookup(benchmark::State& state)
{
    std::map<int, std::shared_ptr<sspjplayer::Project>> map{{2, fixture().base}};
    int key = 2;
    for (auto _ : state) {
        // The compiler has to treat the key as unknown here and so can't work out the lookup in
        // advance. The map's only entry has this key, so find succeeds each time.
        benchmark::DoNotOptimize(key);
        // The project comes out as the cache gives it: a shared copy.
        std::shared_ptr<sspjplayer::Project> found = map.find(key)->second;
        benchmark::DoNotOptimize(found);
    }
}

// Twenty reloads of one avatar with changing clothes, after a first reload; the counters give the
// texture bytes alive at the end (the base project's and one set of the avatar's) and the growth
// per reload.
void twentyReloads(benchmark::State& state)
{
    Fixture& f = fixture();
    double perReload = 0;
    double held = 0;
    for (auto _ : state) {
        const auto avatar = f.dressed();
        f.load(*avatar);
        // The second load is the first reload, and the count starts after it, so that what a
        // reload keeps just once doesn't appear as growth. With the 20 below, each timed pass
        // covers 22 loads.
        f.load(*avatar);
        const std::size_t before = f.textures.aliveBytes();
        for (int reload = 0; reload < 20; ++reload) {
            // Taken off and put on again: every picture is read anew.
            avatar->takeOffAll();
            for (std::uint32_t slot = 0; slot < 8; ++slot) {
                avatar->changeClothes(model::ClothesItem::fromImagePath(slot, scene::ITEM_FILES[slot]));
            }
            f.load(*avatar);
        }
        const std::size_t after = f.textures.aliveBytes();
        // Both counts become double before the subtraction, since unsigned values would wrap if
        // memory had shrunk. From 1000 down to 900 bytes this gives -5 per reload.
        perReload = (static_cast<double>(after) - static_cast<double>(before)) / 20;
        held = static_cast<double>(after);
        avatar->dispose();
    }
    state.counters["bytes_per_reload"] = perReload;
    state.counters["bytes_held"] = held;
}

// Real time is used because the work is partly done on loader threads, which this thread's CPU
// time would leave out. It also adds /real_time to the name, as the lookups in main expect.
BENCHMARK(avatarColdLoad)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(directLoads)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(cacheRead);
BENCHMARK(mapLookup);
BENCHMARK(twentyReloads)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("machine: %s\n", bench::machineName().c_str());
    // The reporter is asked only after the run, when it holds the times. A baseline that was not
    // measured gives no line.
    const auto ratio = [&](const char* measured, const char* baseline, double target) {
        const double base = reporter.time(baseline);
        if (base > 0) {
            std::printf("ratio %s / %s = %.2f (target at most %.2f)\n", measured, baseline,
                        reporter.time(measured) / base, target);
        }
    };
    // A cold load of 1200 microseconds against 1000 for the direct one would print 1.20 and just
    // meet its target. The reload benchmark has no ratio, as its result is in its counters.
    ratio("avatarColdLoad/real_time", "directLoads/real_time", 1.2);
    ratio("cacheRead", "mapLookup", 1.5);
    return 0;
}
