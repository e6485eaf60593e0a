// The 200 path of a 100 KB client configuration (completion, checksum, LZMA, XML, cache) against
// liblzma's decode plus pugixml's parse of the same data. Target: at most 1.2.

#include "net/NetStack.hpp"

#include "ui/RatioReporter.hpp"

#include "vesk/net/ConfigBody.hpp"

#include <benchmark/benchmark.h>

#include <lzma.h>

namespace {

using namespace vesk;

// Times loading a configuration of about 100 KB through the client's own path against
// decompressing and parsing the same bytes with liblzma and pugixml directly. Both benchmarks pack
// this generated XML once before timing. The client side starts a load, completes it through a
// scripted loader and drains one report, which must lead to one COMPLETE event. main prints the
// ratio of the two.
std::string configXml()
{
    std::string xml =
        "<config><app version=\"1.0.0\" href=\"\"/><respack><base>http://127.0.0.1/packs/</base><versions>";
    // Adds entries until the text reaches 102,400 characters. The first has id 1, full 1007919 and
    // diff 20131.
    for (int id = 1; xml.size() < 100 * 1024; ++id) {
        xml += "<version id=\"" + std::to_string(id) + "\" full=\"" + std::to_string(1000000 + id * 7919) +
               "\" diff=\"" + std::to_string(20000 + id * 131) + "\"/>";
    }
    return xml + "</versions></respack><ws><host>127.0.0.1</host><port>8765</port><path>/game</path>"
                 "<pkey>00112233445566778899aabbccddeeff</pkey></ws></config>";
}

void lzmaAndPugixml(benchmark::State& state)
{
    const auto body = net::ConfigBody::pack(configXml());
    std::string text;
    for (auto _ : state) {
        lzma_stream stream = LZMA_STREAM_INIT;
        // UINT64_MAX means no memory limit. This decoder reads the older .lzma format, whose
        // header holds the unpacked size.
        if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK) {
            state.SkipWithError("decoder");
            break;
        }
        std::uint64_t declared = 0;
        for (int i = 0; i < 8; ++i) {
            // Skips a 4-byte prefix and the 5 bytes of LZMA properties, then reads eight bytes,
            // lowest first. Bytes 00 90 01 followed by zeros give 0x19000 = 102,400.
            declared |= static_cast<std::uint64_t>(body[4 + 5 + i]) << (8 * i);
        }
        text.resize(declared);
        stream.next_in = body.data() + 4;
        stream.avail_in = body.size() - 4;
        stream.next_out = reinterpret_cast<std::uint8_t*>(text.data());
        stream.avail_out = text.size();
        // The whole input and enough output space are supplied, so one call should reach
        // LZMA_STREAM_END; another result is an error.
        const auto result = lzma_code(&stream, LZMA_FINISH);
        text.resize(text.size() - stream.avail_out);
        // Runs before the result is checked, so the decoder's memory is released on failure too.
        lzma_end(&stream);
        if (result != LZMA_STREAM_END) {
            state.SkipWithError("decoding");
            break;
        }
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(text.data(), text.size()));
    }
}

void configComplete(benchmark::State& state)
{
    bench::NetStack stack;
    const auto body = net::ConfigBody::pack(configXml());
    int completes = 0;
    const auto handle = stack.config.addEventListener(net::ClientConfig::COMPLETE,
                                                      [&completes](engine::Event&) { ++completes; });
    int id = 0;
    for (auto _ : state) {
        stack.config.loadXML("http://127.0.0.1/config.dat");
        native::LoadContent content;
        content.httpStatus = 200;
        content.data.assign(body.begin(), body.end());
        // Relies on the loader numbering its loads from 0 in steps of one, so that id names the
        // load started just above.
        stack.extension.loader->complete(id++, std::move(content));
        stack.drain.drainOne();
    }
    // Without this check, a load that failed early would look like a fast one.
    if (completes != id) {
        state.SkipWithError("a load did not complete");
    }
}

BENCHMARK(lzmaAndPugixml);
BENCHMARK(configComplete);

} // namespace

int main(int argc, char** argv)
{
    return vesk::bench::runWithRatio(argc, argv, "configComplete", "lzmaAndPugixml", 1.2);
}
