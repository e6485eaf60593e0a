// The main thread's share of a screen batch of 20 packs and 30 cell maps: parsing each file into
// the model and turning each decoded 256 x 256 image into a texture with its cells, against
// pugixml's parse of the same bytes plus the bare upload of the same pixels. Prints the ratio
// (target at most 1.3). Runs offscreen (SDL_VIDEODRIVER=offscreen).

#include "RatioReporter.hpp"
#include "SspjSamples.hpp"

#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/CellMap.hpp"
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"
#include "vesk/sspjplayer/xml/SspjLoader.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/ConcreteTexture.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Texture.hpp"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace vesk;

// Must stay equal to the 8 x 32 pixels that the cell grid of sampleCellMap covers in each
// direction.
constexpr int IMAGE_SIDE = 256;

std::string sampleCellMap(int index)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SpriteCellMap><name>map_" +
                      std::to_string(index) + "</name><imagePath>map_" + std::to_string(index) +
                      ".png</imagePath><cells>";
    // An 8 x 8 grid filled row by row: cell 10 has column 2 and row 1, so its position is 64 32.
    for (int c = 0; c < 64; ++c) {
        xml += "<cell><name>cell_" + std::to_string(c) + "</name><pos>" + std::to_string(c % 8 * 32) + " " +
               std::to_string(c / 8 * 32) + "</pos><size>32 32</size><pivot>0 0</pivot></cell>";
    }
    return xml + "</cells></SpriteCellMap>\n";
}

struct Batch {
    std::vector<std::string> packs;
    std::vector<std::string> maps;
    std::vector<std::uint8_t> pixels;

    // Four bytes per pixel make 262144 bytes. One buffer serves all 30 maps, as both sides only
    // read it.
    Batch() : pixels(static_cast<std::size_t>(IMAGE_SIDE * IMAGE_SIDE * 4), 0x80)
    {
        for (int i = 0; i < 20; ++i) {
            // The twenty packs have identical text, each with 20 x 10 x 30 = 6000 keys.
            packs.push_back(bench::samplePack(80, 20, 10, 30, 120));
        }
        for (int i = 0; i < 30; ++i) {
            maps.push_back(sampleCellMap(i));
        }
    }
};

struct Gpu {
    // The order matters: the window comes first, and the texture backend takes a reference to the
    // renderer, which must therefore be built before it and destroyed after it.
    engine::SdlWindow window{{.width = 64, .height = 64, .headless = true}};
    engine::Renderer renderer;
    sspjplayer::RendererTextureBackend textures{renderer};
};

const Batch& batch()
{
    static const Batch sample;
    return sample;
}

Gpu& gpu()
{
    static Gpu context;
    return context;
}

void pugixmlAndUpload(benchmark::State& state)
{
    // Fetching the batch and the context before the loop keeps their construction out of the
    // timing, whichever benchmark runs first.
    const Batch& b = batch();
    Gpu& g = gpu();
    for (auto _ : state) {
        for (const auto& xml : b.packs) {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(
                doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_trim_pcdata));
        }
        for (const auto& xml : b.maps) {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(
                doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_trim_pcdata));
            // One texture and one upload for each cell map text, the same number mainThreadShare
            // makes.
            auto root = engine::ConcreteTexture::create(g.renderer, IMAGE_SIDE, IMAGE_SIDE, 1, false);
            root->uploadBgra(b.pixels);
            benchmark::DoNotOptimize(root.get());
        }
    }
}

void mainThreadShare(benchmark::State& state)
{
    const Batch& b = batch();
    Gpu& g = gpu();
    for (auto _ : state) {
        for (const auto& xml : b.packs) {
            const auto doc = sspjplayer::SspjLoader::loadXML(xml);
            // The returned pack is a temporary that goes at the end of the statement, so letting
            // go of the model is timed along with building it.
            benchmark::DoNotOptimize(sspjplayer::AnimePack::loadXml(doc->document_element()).get());
        }
        for (const auto& xml : b.maps) {
            // The lambda ends the document's life once the map is built, before the texture work
            // starts, so the map must not rely on the XML tree afterwards.
            auto map = [&] {
                const auto doc = sspjplayer::SspjLoader::loadXML(xml);
                return sspjplayer::CellMap::loadXml(doc->document_element());
            }();
            auto texture = g.textures.createTexture(IMAGE_SIDE, IMAGE_SIDE, 1, {});
            // The pixels go in before the map receives the texture, so its cells are set up on a
            // filled one.
            g.textures.upload(*texture, b.pixels);
            map->loadTexture(texture);
            benchmark::DoNotOptimize(map.get());
        }
    }
}

BENCHMARK(pugixmlAndUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(mainThreadShare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The measured side comes first and the baseline second, under the names registered above.
    return vesk::bench::runWithRatio(argc, argv, "mainThreadShare", "pugixmlAndUpload", 1.3);
}
