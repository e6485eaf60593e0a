// Copying a 20 KB error report (UTF-8, LZMA alone, Base64, clipboard, callout) against
// liblzma's alone encoder plus Base64 of the same text. Target: at most 1.1.

#include "vesk/errors/ErrorReporter.hpp"

#include "ui/RatioReporter.hpp"

#include <benchmark/benchmark.h>

#include <lzma.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string report()
{
    std::string text = "Error: 通信エラーが発生しました (state 3)";
    // The size is in bytes, so the loop stops at the first line that reaches 20,480, slightly
    // over. The text depends on i alone, which gives both benchmarks identical input. Line numbers
    // stay between 100 and 999: i = 200 gives 1400 % 900 + 100 = 600.
    for (int i = 0; text.size() < 20 * 1024; ++i) {
        text += "\nvesk/screen/Screen" + std::to_string(i % 37) + ".cpp:" + std::to_string(100 + i * 7 % 900);
    }
    return text;
}

std::string base64(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for every started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form one 24-bit value that is read as four 6-bit indexes. Bytes 1, 2, 3 give
        // 0, 16, 8, 3, which is "AQID". The top index needs no mask because nothing lies above bit
        // 23.
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left over, and the absent ones count as zero bits. A single byte 1
    // becomes "AQ==", while two bytes end in one '='.
    if (i < bytes.size()) {
        const std::uint32_t v = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

void lzmaAloneAndBase64(benchmark::State& state)
{
    const std::string text = report();
    for (auto _ : state) {
        // The options and the stream are set up anew in each iteration, so the encoder's
        // initialization is part of the measured time.
        lzma_options_lzma options{};
        lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT);
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_alone_encoder(&stream, &options) != LZMA_OK) {
            state.SkipWithError("encoder");
            break;
        }
        std::vector<std::uint8_t> out(text.size() + 1024);
        stream.next_in = reinterpret_cast<const std::uint8_t*>(text.data());
        stream.avail_in = text.size();
        stream.next_out = out.data();
        stream.avail_out = out.size();
        // The whole input is finished in a single call, which works only if the output buffer
        // holds everything; the extra 1024 bytes leave room for the header and for poor
        // compression.
        if (lzma_code(&stream, LZMA_FINISH) != LZMA_STREAM_END) {
            state.SkipWithError("encoding");
        }
        // avail_out is the space left unused, so the difference is the number of bytes written.
        out.resize(out.size() - stream.avail_out);
        lzma_end(&stream);
        benchmark::DoNotOptimize(base64(out));
    }
}

class NoAlerts : public vesk::errors::IErrorAlerts {
public:
    void showAlert(const std::string&, const std::string&, std::vector<vesk::errors::AlertButton>) override {}
    void showCallout(const std::string& text) override { benchmark::DoNotOptimize(text.data()); }
};

void copyReport(benchmark::State& state)
{
    const std::string text = report();
    NoAlerts alerts;
    std::string clipboard;
    // The services refer to the local alerts and clipboard, so they must be cleared before this
    // function returns.
    vesk::errors::ErrorReporter::setServices({&alerts, [&](const std::string& t) { clipboard = t; }, {}});
    for (auto _ : state) {
        vesk::errors::ErrorReporter::copyReport(text);
        benchmark::DoNotOptimize(clipboard.data());
    }
    vesk::errors::ErrorReporter::clearServices();
}

BENCHMARK(lzmaAloneAndBase64);
BENCHMARK(copyReport);

} // namespace

int main(int argc, char** argv)
{
    return vesk::bench::runWithRatio(argc, argv, "copyReport", "lzmaAloneAndBase64", 1.1);
}
