// A clip of 200 image children advancing one frame (every child moves and fades), against a
// plain loop that sets the same matrices and alphas on 200 images.

#include "RatioReporter.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/timeline/BundleConverter.hpp"
#include "engine/timeline/MovieClip.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include <benchmark/benchmark.h>

#include <fstream>
#include <unistd.h>

namespace {

using namespace vesk::engine;

constexpr int kChildren = 200;
// Two frames are enough to keep every advance busy: alpha goes 0.5, 0.75 and ty goes up by 3, so
// no child keeps its state from one frame to the next.
constexpr int kFrames = 2;

// Holds what both benchmarks share. The window comes before the renderer, and the destructor drops
// the bundle and then the renderer itself, so both are gone before the window member is destroyed.
struct Scene {
    SdlWindow window{{.width = 64, .height = 64, .headless = true}};
    std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>();
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vesk-clip-bench-" + std::to_string(getpid()));
    std::shared_ptr<TimelineBundle> bundle;
    BundleConfig config;

    Scene()
    {
        AtlasConfig atlas;
        atlas.image = "bench.png";
        atlas.width = atlas.height = 8;
        atlas.regions["dot"] = AtlasRegion{0, 0, 8, 8, 4, 4};
        config.atlases.push_back(atlas);
        config.regionNames.push_back("dot");
        ClipDef clip;
        clip.linkage = "Many";
        clip.frameCount = kFrames;
        for (int i = 0; i < kChildren; ++i) {
            clip.children.push_back(ChildDef{"c" + std::to_string(i)});
        }
        for (int f = 0; f < kFrames; ++f) {
            for (int i = 0; i < kChildren; ++i) {
                // States are stored frame by frame, 200 to a frame. Child 10 has tx 10 in both
                // frames, with ty 3 (10 % 7) in the first and 6 in the second.
                clip.states.push_back(ChildState{Matrix2D{1, 0, 0, 1, double(i), double(f * 3 + i % 7)},
                                                 0.5 + 0.25 * f, true, 0});
            }
        }
        config.timelines["bench"].clips.emplace("Many", clip);
        std::filesystem::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before the converter is given its path.
        std::ofstream(dir / "bench.tlb") << config.serialize();
        // 8 x 8 pixels of 4 bytes make the 256 bytes.
        PngFile::write(dir / "bench.png", Pixels{8, 8, std::vector<std::uint8_t>(256, 255)});
        BundleConverter converter(BundleConverter::defaultLookup(*renderer));
        converter.convert(dir / "bench.tlb");
        converter.advanceTime(0);
        bundle = converter.bundle();
    }
    ~Scene()
    {
        bundle.reset();
        renderer.reset();
        std::filesystem::remove_all(dir);
    }
};

Scene& scene()
{
    // Built at the first call, which both benchmarks make before their timed loop, so the setup is
    // not measured.
    static Scene s;
    return s;
}

void BM_ClipAdvance(benchmark::State& state)
{
    const auto clip = scene().bundle->createClip("bench", "Many");
    for (auto _ : state) {
        clip->advanceTime(1.0 / 30); // one frame at the bundle's 30 fps
        benchmark::DoNotOptimize(clip->childAt(0)->transformationMatrix());
    }
}
BENCHMARK(BM_ClipAdvance);

void BM_PlainLoop(benchmark::State& state)
{
    const ClipDef& def = scene().config.timelines.at("bench").clips.at("Many");
    std::vector<std::shared_ptr<Image>> images;
    for (int i = 0; i < kChildren; ++i) {
        images.push_back(std::make_shared<Image>(scene().bundle->regionTexture("dot")));
    }
    int frame = 1;
    for (auto _ : state) {
        // Frames count from 1 here: the first pass sets frame 2, the next wraps to 1.
        frame = frame == kFrames ? 1 : frame + 1;
        for (std::size_t i = 0; i < images.size(); ++i) {
            const ChildState& s = def.stateAt(frame, i);
            const Matrix m{float(s.matrix.a), float(s.matrix.b),  float(s.matrix.c),
                           float(s.matrix.d), float(s.matrix.tx), float(s.matrix.ty)};
            // The shift by -4, -4 answers the 4, 4 given to the region "dot" in Scene.
            images[i]->setTransformationMatrix(m * Matrix::translation(-4, -4));
            images[i]->setAlpha(float(s.alpha));
        }
        benchmark::DoNotOptimize(images[0]->transformationMatrix());
    }
}
BENCHMARK(BM_PlainLoop);

} // namespace

int main(int argc, char** argv)
{
    return vesk::bench::runWithRatio(argc, argv, "BM_ClipAdvance", "BM_PlainLoop", 2.0);
}
