// One frame of 1,000 moving images of one atlas: the display list evaluates transforms and fills
// the batch (the GPU submission is left out), against a plain loop that moves the same 1,000
// quads and transforms their 4,000 vertices into a buffer. Prints the ratio and the draw calls.

#include "RatioReporter.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/TextureAtlas.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace vesk::engine;

constexpr int IMAGES = 1000;

// Members are built in order and destroyed in reverse, so the window is there for the renderer's
// whole life.
struct Gl {
    SdlWindow window{{.width = 64, .height = 64, .headless = true}};
    Renderer renderer;
};

Gl& gl()
{
    // Built on the first call, then shared by every later run of displayList in the process.
    static Gl instance;
    return instance;
}

// Moves an image one unit right per frame and wraps at 600: image 20 in frame 5 gives (740 + 5) %
// 600 = 145. Both benchmarks take x from here, so they move alike.
float xAt(int i, int frame)
{
    return static_cast<float>((i * 37 + frame) % 600);
}

void plainLoop(benchmark::State& state)
{
    // The angle never changes, so its cosine and sine are worked out once, outside the measured
    // loop.
    struct Sprite {
        float x, y, cs, sn;
        Vertex local[4];
    };
    std::vector<Sprite> sprites;
    for (int i = 0; i < IMAGES; ++i) {
        const float r = static_cast<float>(i) * 0.1f;
        sprites.push_back(
            {0,
             static_cast<float>((i * 91) % 1100),
             std::cos(r),
             std::sin(r),
             {{0, 0, 0, 0, ~0u}, {32, 0, 0.5f, 0, ~0u}, {0, 32, 0, 0.5f, ~0u}, {32, 32, 0.5f, 0.5f, ~0u}}});
    }
    std::vector<Vertex> out(IMAGES * 4);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        Vertex* o = out.data();
        for (int i = 0; i < IMAGES; ++i) {
            Sprite& s = sprites[static_cast<std::size_t>(i)];
            s.x = xAt(i, frame);
            // Rotates each corner about the quad's own origin, then shifts it. For image 0 in
            // frame 1 the angle is 0 and x is 1, so corner (32, 0) lands on (33, 0).
            for (const Vertex& v : s.local) {
                *o++ = {s.cs * v.x - s.sn * v.y + s.x, s.sn * v.x + s.cs * v.y + s.y, v.u, v.v, v.color};
            }
        }
        benchmark::DoNotOptimize(out.data());
        // Together with the line above, this makes the compiler carry out the vertex writes, which
        // nothing else reads.
        benchmark::ClobberMemory();
    }
}

void displayList(benchmark::State& state)
{
    Renderer& renderer = gl().renderer;
    std::vector<std::uint8_t> pixels(64 * 64 * 4, 255);
    const TextureAtlas atlas(Texture::fromBgra(renderer, pixels, 64, 64),
                             R"(<TextureAtlas><SubTexture name="a" x="0" y="0" width="32" height="32"/>
                                <SubTexture name="b" x="32" y="0" width="32" height="32"/></TextureAtlas>)");
    auto stage = std::make_shared<Stage>();
    std::vector<std::shared_ptr<Image>> images;
    for (int i = 0; i < IMAGES; ++i) {
        // Neighbours alternate between two regions, but both lie in the one texture, so the
        // texture stays the same from image to image.
        auto image = std::make_shared<Image>(atlas.texture(i % 2 ? "a" : "b"));
        image->setY(static_cast<float>((i * 91) % 1100));
        image->setRotation(static_cast<float>(i) * 0.1f);
        stage->addChild(image);
        images.push_back(image);
    }
    renderer.setDryRun(true);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < IMAGES; ++i) {
            // Every x differs from the frame before, so each image has a changed position to
            // evaluate in every frame.
            images[static_cast<std::size_t>(i)]->setX(xAt(i, frame));
        }
        renderer.renderStage(*stage, 640, 1136);
    }
    state.counters["drawCalls"] = renderer.drawCalls();
    // The renderer outlives this function, so the flag is put back for whoever uses it next.
    renderer.setDryRun(false);
}

BENCHMARK(plainLoop);
BENCHMARK(displayList);

} // namespace

int main(int argc, char** argv)
{
    return vesk::bench::runWithRatio(argc, argv, "displayList", "plainLoop", 2.0);
}
