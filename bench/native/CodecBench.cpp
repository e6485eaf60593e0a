// The loader's decoders next to what a caller could use alone: a "z" file read through type 1
// against one file read plus a raw LZ4_decompress_safe of the same block, an RQZ decode against
// the LZ4 decompression of its payload, and the JPEG decoder against a bare libjpeg-turbo decode to
// BGRA. Prints each ratio.

#include "RatioReporter.hpp"

#include "native/nativeutil/FileLoader.hpp"
#include "native/nativeutil/JpegDecoder.hpp"
#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include "native/nativeutil/JpegFixture.hpp"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <lz4.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

using namespace vesk::native;

// Measures three decoders against direct library calls on the same input: compressed files of
// three sizes, one RQZ image and one JPEG. The compressed files are written to the temporary
// directory on first use and shared by both benchmarks that read them, while the two images are
// built once in memory. The baselines parse the headers by hand and call LZ4 or libjpeg
// themselves. main prints the ratios by benchmark name and then deletes the temporary files.
std::string sampleXml(std::size_t size)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cells>";
    for (int i = 0; xml.size() < size; ++i) {
        // Coordinates wrap inside 640 x 1136: cell 100 gets x = 700 % 640 = 60 and y = 1300 % 1136
        // = 164.
        xml += "<cell name=\"part_" + std::to_string(i) + "\" x=\"" + std::to_string(i * 7 % 640) +
               "\" y=\"" + std::to_string(i * 13 % 1136) + "\" w=\"32\" h=\"48\"/>";
    }
    // The loop overshoots by up to one cell, so this cuts the text to the exact size, usually in
    // the middle of an element. The result serves as bytes to compress, not as a document to
    // parse.
    xml.resize(size);
    return xml;
}

std::filesystem::path zFile(std::size_t size)
{
    // The process id keeps parallel runs apart and the size keeps the three files apart. main
    // rebuilds this same name to delete the files, so both places must change together.
    const auto path = std::filesystem::temp_directory_path() /
                      ("vesk-bench-" + std::to_string(::getpid()) + "-" + std::to_string(size) + ".xmlz");
    // The library may call a benchmark function several times, and two benchmarks share each file,
    // so an existing one is reused.
    if (!std::filesystem::exists(path)) {
        const std::string xml = sampleXml(size);
        const Bytes file = ZContainer::write(Bytes(xml.begin(), xml.end()));
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a reader can open the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    return path;
}

void zType1(benchmark::State& state)
{
    const auto path = zFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        LoadContent content = FileLoader::load(path.string(), LoadType::Compressed);
        benchmark::DoNotOptimize(content.data.data());
    }
}

void readAndRawLz4(benchmark::State& state)
{
    const auto path = zFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        const auto size = static_cast<std::size_t>(std::ftell(file));
        std::fseek(file, 0, SEEK_SET);
        // Allocated without zeroing, so the baseline does not pay for clearing memory that is
        // overwritten at once.
        auto bytes = std::make_unique_for_overwrite<char[]>(size);
        const std::size_t got = std::fread(bytes.get(), 1, size, file);
        std::fclose(file);
        std::uint32_t header = 0;
        // The first four bytes are a header whose bits under kSizeMask give the unpacked size. It
        // is read in the byte order of the host.
        std::memcpy(&header, bytes.get(), 4);
        const auto plainSize = static_cast<int>(header & ZContainer::kSizeMask);
        auto plain = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(plainSize));
        // The LZ4 block follows the four header bytes, so its length is the number of bytes read
        // minus 4.
        benchmark::DoNotOptimize(
            LZ4_decompress_safe(bytes.get() + 4, plain.get(), static_cast<int>(got) - 4, plainSize));
        benchmark::DoNotOptimize(plain.get());
    }
}

constexpr std::uint32_t kSide = 1024;

const Bytes& rqzFile()
{
    // Encoded on the first call and kept, so that both RQZ benchmarks decode identical bytes and
    // neither times the encoding.
    static const Bytes file = [] {
        Bytes pixels(std::size_t{kSide} * kSide * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // Each byte is column XOR row XOR 64 times the channel. At column 5, row 3, channel 2
            // that gives 5 ^ 3 ^ 128 = 134.
            pixels[i] = static_cast<std::uint8_t>((i / 4 % kSide) ^ (i / 4 / kSide) ^ (i % 4 * 64));
        }
        return RqzContainer::write(pixels, kSide, kSide, 1.0F);
    }();
    return file;
}

void rqzDecode(benchmark::State& state)
{
    const Bytes& file = rqzFile();
    for (auto _ : state) {
        BgraImage image;
        benchmark::DoNotOptimize(RqzContainer::read(file, image));
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

void rqzPayloadLz4(benchmark::State& state)
{
    const Bytes& file = rqzFile();
    const std::size_t plainSize = std::size_t{kSide} * kSide * 4;
    for (auto _ : state) {
        auto plain = std::make_unique_for_overwrite<char[]>(plainSize);
        // The payload starts after a 12-byte header. The unpacked size is not read from it but
        // known from the image: 1024 * 1024 * 4 = 4,194,304 bytes.
        benchmark::DoNotOptimize(LZ4_decompress_safe(reinterpret_cast<const char*>(file.data()) + 12,
                                                     plain.get(), static_cast<int>(file.size() - 12),
                                                     static_cast<int>(plainSize)));
        benchmark::DoNotOptimize(plain.get());
    }
}

const std::vector<std::uint8_t>& jpegFile()
{
    // Built once. The first call may fall inside the timed loop of jpegDecoder, where later calls
    // just return the reference.
    static const auto jpeg = vesk::testing::gradientJpeg(1024, 768, 90);
    return jpeg;
}

void jpegDecoder(benchmark::State& state)
{
    for (auto _ : state) {
        BgraImage image;
        benchmark::DoNotOptimize(JpegDecoder::decode(jpegFile(), image));
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

void bareLibjpeg(benchmark::State& state)
{
    const auto& jpeg = jpegFile();
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        // The standard error manager ends the process on a fatal decoding error, so this loop
        // needs no error checks of its own.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        // Has to come after jpeg_read_header, which sets the default output format, and before
        // jpeg_start_decompress, which fixes it. JCS_EXT_BGRA is a libjpeg-turbo extension.
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        const std::size_t stride = std::size_t{info.output_width} * 4;
        auto pixels = std::make_unique_for_overwrite<std::uint8_t[]>(stride * info.output_height);
        while (info.output_scanline < info.output_height) {
            // output_scanline advances with each row read, so it gives both the target row and the
            // end of the loop. For a width of 1024 the stride is 4096, and row 2 starts at byte
            // 8192.
            JSAMPROW row = pixels.get() + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.get());
    }
}

// Each argument becomes a suffix of the name: 1 << 10 gives zType1/1024, 64 << 10 gives
// zType1/65536 and 2 << 20 gives zType1/2097152. main looks the results up by these names.
BENCHMARK(zType1)->Arg(1 << 10)->Arg(64 << 10)->Arg(2 << 20);
BENCHMARK(readAndRawLz4)->Arg(1 << 10)->Arg(64 << 10)->Arg(2 << 20);
BENCHMARK(rqzDecode);
BENCHMARK(rqzPayloadLz4);
BENCHMARK(jpegDecoder);
BENCHMARK(bareLibjpeg);

void printRatio(const vesk::bench::RatioReporter& reporter, const std::string& measured,
                const std::string& baseline, double target)
{
    // A baseline without a positive time, for example one that was filtered out, prints no line
    // instead of dividing by it.
    const double base = reporter.time(baseline);
    if (base > 0) {
        std::printf("ratio %s / %s = %.2f (target at most %.2f)\n", measured.c_str(), baseline.c_str(),
                    reporter.time(measured) / base, target);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    vesk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("machine: %s\n", vesk::bench::machineName().c_str());
    for (const char* size : {"1024", "65536", "2097152"}) {
        printRatio(reporter, std::string("zType1/") + size, std::string("readAndRawLz4/") + size, 1.15);
    }
    printRatio(reporter, "rqzDecode", "rqzPayloadLz4", 1.15);
    printRatio(reporter, "jpegDecoder", "bareLibjpeg", 1.10);
    // Removing a file that does not exist is not an error, so this also works when the benchmarks
    // using a size were not run.
    for (const char* size : {"1024", "65536", "2097152"}) {
        std::filesystem::remove(std::filesystem::temp_directory_path() /
                                ("vesk-bench-" + std::to_string(::getpid()) + "-" + size + ".xmlz"));
    }
    return 0;
}
