// Showing the start-up logo: the packaged JPEG read whole, decoded and put on the overlay layer
// (one texture upload) against a bare libjpeg-turbo decode of the same bytes to BGRA plus one
// upload. Prints the ratio.

#include "RatioReporter.hpp"
#include "native/nativeutil/JpegFixture.hpp"

#include "engine/app/PackagedFile.hpp"
#include "engine/app/SdlWindow.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Texture.hpp"
#include "engine/image/ImageDecoder.hpp"
#include "engine/overlay/OverlayPicture.hpp"
#include "engine/overlay/OverlayView.hpp"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <jpeglib.h>

namespace {

using namespace vesk::engine;

// Members are built in declaration order and destroyed in reverse, so the window exists before the
// renderer and outlives it, and `root` and `jpeg` are ready when the constructor body writes the
// file.
struct Rig {
    SdlWindow window{{.width = 64, .height = 64, .headless = true}};
    Renderer renderer;
    std::filesystem::path root = std::filesystem::temp_directory_path() / "vesk-logo-bench";
    std::vector<std::uint8_t> jpeg = vesk::testing::gradientJpeg(480, 240, 92);

    Rig()
    {
        std::filesystem::create_directories(root / "ui/start/image");
        std::ofstream(root / "ui/start/image/logo.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    }
    ~Rig() { std::filesystem::remove_all(root); }
};

// Built on the first call and shared by both benchmarks. Each calls it before its timing loop, so
// the set-up is not measured; the directory goes when the static is destroyed at exit.
Rig& rig()
{
    static Rig instance;
    return instance;
}

// Gives tightly packed rows, top first, and sets width and height from the JPEG header: 480 by 240
// gives 480 * 240 * 4 = 460,800 bytes.
std::vector<std::uint8_t> turboBgra(const std::vector<std::uint8_t>& jpeg, int& width, int& height)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // Set before the decompressor is created, since creation already reports errors through it.
    // The standard handler exits the process on a fatal error, so the calls below check no
    // results.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // Must stand between reading the header, which resets this to a default, and starting the
    // decompression, which fixes the output format.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row: row 10 at width 480 starts at byte 19,200.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = bgra.data() +
                       static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(width) * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return bgra;
}

void turboDecodeAndUpload(benchmark::State& state)
{
    Rig& r = rig();
    for (auto _ : state) {
        int width = 0;
        int height = 0;
        const auto bgra = turboBgra(r.jpeg, width, height);
        const auto texture = Texture::fromBgra(r.renderer, bgra, width, height);
        // Waits for the GL work, so the upload falls inside the measured iteration.
        glFinish();
        benchmark::DoNotOptimize(texture.get());
    }
}

void logoOnOverlay(benchmark::State& state)
{
    Rig& r = rig();
    for (auto _ : state) {
        // Reads the same bytes the rig wrote from `jpeg`, so both runs decode identical input.
        const auto bytes = PackagedFile::read(r.root, "ui/start/image/logo.jpg");
        auto root = std::make_shared<OverlayObject>();
        auto pixels = ImageDecoder::decodeBgra(*bytes);
        root->addChild(std::make_shared<OverlayPicture>(pixels.width, pixels.height, std::move(pixels.bgra)));
        OverlayView view(root);
        view.sync(r.renderer);
        glFinish();
        benchmark::DoNotOptimize(view.numChildren());
    }
}

BENCHMARK(turboDecodeAndUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(logoOnOverlay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // These names must match the functions registered above.
    return vesk::bench::runWithRatio(argc, argv, "logoOnOverlay", "turboDecodeAndUpload", 1.2);
}
