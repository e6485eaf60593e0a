// Uploading 2048 x 2048 BGRA pixels with straight alpha into a texture (premultiplied on the way)
// against a bare glTexImage2D of the same bytes. Prints the ratio.

#include "RatioReporter.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Texture.hpp"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace vesk::engine;

// Times two ways of filling a texture from one shared 2048 x 2048 pixel buffer and prints the
// first as a multiple of the second. Both benchmarks take the window, renderer and pixels from
// gl(), which builds them on the first call and keeps them until exit. Each timed pass ends in
// glFinish, so the measured time covers the finished upload and not just the queued call.
constexpr int SIDE = 2048;

struct Gl {
    SdlWindow window{{.width = 64, .height = 64, .headless = true}};
    Renderer renderer;
    std::vector<std::uint8_t> pixels = makePixels();

    static std::vector<std::uint8_t> makePixels()
    {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(SIDE) * SIDE * 4);
        for (std::size_t i = 0; i < px.size(); ++i) {
            // The shift adds one for every 2048 bytes, so the pattern drifts: byte 0 is 0, byte
            // 2048 is 14336 + 1, stored as 1. Alpha bytes vary too, starting 21, 49, 77.
            px[i] = static_cast<std::uint8_t>(i * 7 + (i >> 11));
        }
        return px;
    }
};

Gl& gl()
{
    static Gl instance;
    return instance;
}

void bareTexImage(benchmark::State& state)
{
    Gl& g = gl();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    for (auto _ : state) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, SIDE, SIDE, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                     g.pixels.data());
        glFinish();
    }
    glDeleteTextures(1, &name);
}

void textureUpload(benchmark::State& state)
{
    Gl& g = gl();
    const auto texture = Texture::fromBgra(g.renderer, g.pixels, SIDE, SIDE);
    for (auto _ : state) {
        texture->root().uploadBgra(g.pixels);
        glFinish();
    }
}

BENCHMARK(bareTexImage)->Unit(benchmark::kMillisecond);
BENCHMARK(textureUpload)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The names must match the registered functions.
    return vesk::bench::runWithRatio(argc, argv, "textureUpload", "bareTexImage", 1.5);
}
