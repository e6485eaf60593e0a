// The asset manager's loadQueue of a typical screen (20 RQZ, 25 ".xmlz" of which 10 are atlases
// and 3 bitmap fonts, 15 sounds), timed from the call to the final progress of 1, against loading
// the same files through the same native loader and processing each result directly: textures,
// XML parses, atlases and fonts (target at most 1.3x). Both run on the real loader's 4 workers,
// the frame loop stepping back to back; the frames each needs are printed too, since the 1 ms
// steps of the XML phase must not cost whole frames. Sounds are not decoded in either (no sample
// sounds exist here): both hand the bytes to the same stand-in. Runs offscreen.

#include "RatioReporter.hpp"

#include "vesk/common/display/AsyncRawFileLoader.hpp"
#include "vesk/common/display/CustomAssetManager.hpp"
#include "vesk/common/display/MillisecondTimers.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/io/NativeConstants.hpp"

#include "engine/app/FrameLoop.hpp"
#include "engine/app/SdlWindow.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/TextureAtlas.hpp"
#include "engine/display/text/BitmapFont.hpp"
#include "engine/sound/Sound.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"
#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace vesk;
namespace fs = std::filesystem;

// Width and height of every texture. The atlas grid needs all of it (8 columns of 32), the font
// row 14 * 16 = 224 of it.
constexpr int SIDE = 256;

// Creates the parent directories first, so the first file written also makes the screen's
// directory.
void writeFile(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Packs the text into the container that loadDirectly asks the loader to unpack with
// FILE_TYPE_COMPRESSED.
void writeZ(const fs::path& path, const std::string& text)
{
    writeFile(path, native::ZContainer::write(
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

// 64 regions in an 8 by 8 grid of 32-pixel cells: s = 10 lands at x = 64, y = 32. The stem of
// imagePath, such as "atlas3", must equal the stem of the texture's file, because loadDirectly
// finds the texture by it.
std::string atlasXml(int index)
{
    std::string xml = "<TextureAtlas imagePath=\"atlas" + std::to_string(index) + ".png\">";
    for (int s = 0; s < 64; ++s) {
        xml += "<SubTexture name=\"a" + std::to_string(index) + "_" + std::to_string(s) + "\" x=\"" +
               std::to_string(s % 8 * 32) + "\" y=\"" + std::to_string(s / 8 * 32) +
               "\" width=\"32\" height=\"32\"/>";
    }
    return xml + "</TextureAtlas>";
}

// Describes 14 glyphs in one row, with the codes 44 to 57 (comma to 9). The last one starts at x =
// 208 and ends at 224, inside the texture. The count attribute is written by hand and has to
// follow the loop.
std::string fontXml(int index)
{
    std::string xml =
        "<font><info face=\"f" + std::to_string(index) +
        "\" size=\"20\"/><common lineHeight=\"20\" base=\"16\"/><pages><page id=\"0\" file=\"font" +
        std::to_string(index) + ".png\"/></pages><chars count=\"14\">";
    for (int c = 0; c < 14; ++c) {
        xml +=
            "<char id=\"" + std::to_string(44 + c) + "\" x=\"" + std::to_string(c * 16) +
            "\" y=\"0\" width=\"16\" height=\"20\" xoffset=\"0\" yoffset=\"0\" xadvance=\"16\" page=\"0\"/>";
    }
    return xml + "</chars></font>";
}

// Its root is neither TextureAtlas nor font, so in loadDirectly these documents cost a parse and
// nothing more.
std::string plainXml(int index)
{
    std::string xml = "<layout id=\"" + std::to_string(index) + "\">";
    for (int i = 0; i < 300; ++i) {
        xml += "<item name=\"row" + std::to_string(i) + "\" x=\"" + std::to_string(i) + "\" y=\"" +
               std::to_string(i * 2) + "\">text of row " + std::to_string(i) + "</item>";
    }
    return xml + "</layout>";
}

// The files of one screen, written once.
struct Screen {
    // The process id keeps two runs at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("vesk-load-queue-bench-" + std::to_string(::getpid()));
    std::vector<fs::path> files;

    Screen()
    {
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(dir);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(SIDE * SIDE * 4));
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // The cast keeps the low 8 bits, so the bytes form a slow repeating ramp: i = 0 to 2
            // give 0, i = 3 gives 93 >> 6 = 1. The pixels are the same in every run.
            pixels[i] = static_cast<std::uint8_t>((i * 31) >> 6);
        }
        // Encoded once and written 20 times, as the textures differ in name only.
        const auto rqz = native::RqzContainer::write(pixels, SIDE, SIDE, 1);
        for (int i = 0; i < 20; ++i) {
            // The names carry the roles: 0 to 9 are atlas textures, 10 to 12 become font0 to
            // font2, the rest are plain images.
            const std::string name = i < 10   ? "atlas" + std::to_string(i)
                                     : i < 13 ? "font" + std::to_string(i - 10)
                                              : "image" + std::to_string(i);
            writeFile(dir / (name + ".rqz"), rqz);
            files.push_back(dir / (name + ".rqz"));
        }
        for (int i = 0; i < 25; ++i) {
            // The suffixes keep the stems distinct: atlas3.rqz and atlas3_map.xmlz would otherwise
            // share the name both benchmarks use as the key.
            const std::string name = i < 10   ? "atlas" + std::to_string(i) + "_map"
                                     : i < 13 ? "font" + std::to_string(i - 10) + "_desc"
                                              : "layout" + std::to_string(i);
            // Splits i at the same limits as the name above; a change to one must be made in the
            // other.
            writeZ(dir / (name + ".xmlz"), i < 10 ? atlasXml(i) : i < 13 ? fontXml(i - 10) : plainXml(i));
            files.push_back(dir / (name + ".xmlz"));
        }
        // Filler bytes rather than audio, which is enough because neither benchmark decodes them.
        const std::vector<std::uint8_t> sound(48000, 0x55);
        for (int i = 0; i < 15; ++i) {
            writeFile(dir / ("se_" + std::to_string(i) + ".mp3"), sound);
            files.push_back(dir / ("se_" + std::to_string(i) + ".mp3"));
        }
    }
    ~Screen() { fs::remove_all(dir); }
};

// Declaration order matters: the extension is built on the drain's queue, the bridge on both, and
// the loader on the bridge. Members are destroyed in reverse, so the two subscriptions go before
// the loop and the juggler they connect.
struct World {
    engine::SdlWindow window{{.width = 64, .height = 64, .headless = true}};
    engine::Renderer renderer;
    external::StatusDrain drain;
    native::NativeUtilExtension extension{drain.queue()};
    external::NativeUtil bridge{extension, drain};
    engine::FrameLoop loop;
    engine::Subscription hook = drain.attach(loop);
    engine::Juggler juggler;
    std::shared_ptr<common::MillisecondTimers> timers = std::make_shared<common::MillisecondTimers>();
    // The juggler has no clock of its own. This listener passes it each frame's time, and through
    // it the timers behind setTimeout; without it the manager's timeouts would not fall due.
    engine::Subscription tick = loop.addFrameListener([this](double dt) { juggler.advanceTime(dt); });
    std::shared_ptr<common::AsyncRawFileLoader> loader = std::make_shared<common::AsyncRawFileLoader>(bridge);
    Screen screen;

    World()
    {
        (void)bridge.asyncLoaderInit(4);
        juggler.add(timers);
    }

    // The lambdas that capture `this` require the world to outlive any manager given these
    // services. Texture re-upload and font registration do nothing, and the context is never
    // reported lost.
    common::AssetServices services()
    {
        common::AssetServices s;
        s.loader = loader;
        s.setTimeout = [this](std::function<void()> f, double ms) { timers->add(std::move(f), ms); };
        // Makes the same fromBgra call as loadDirectly, so texture creation weighs equally on both
        // sides of the ratio.
        s.makeTexture = [this](const common::BGRATextureData& p) {
            return engine::Texture::fromBgra(renderer, p.data, p.width, p.height,
                                             static_cast<float>(p.scale));
        };
        s.uploadTexture = [](engine::Texture&, const common::BGRATextureData&) {};
        s.contextLost = [] { return false; };
        // Makes silent samples, two bytes each: 48000 bytes give 24000. loadDirectly does the
        // same.
        s.decodeSound = [](std::span<const std::uint8_t> bytes, const std::string& name) {
            return std::make_shared<engine::Sound>(name, std::vector<std::int16_t>(bytes.size() / 2));
        };
        s.registerBitmapFont = [](const std::string&, std::shared_ptr<const engine::BitmapFont>,
                                  std::shared_ptr<engine::Texture>) {};
        return s;
    }

    // Steps frames back to back until `done`; gives the frames taken.
    template <typename Done>
    std::uint64_t stepUntil(Done done)
    {
        const std::uint64_t start = loop.frameCount();
        // The condition is checked before each step, so one that already holds costs 0 frames. It
        // has to come true through the loop's own frames, as there is no time limit.
        while (!done()) {
            loop.step();
        }
        return loop.frameCount() - start;
    }
};

World& world()
{
    // Built on the first call, which both benchmarks make before their timed loop, so window,
    // workers and the 60 files stay out of the figures. Both then share the one instance.
    static World w;
    return w;
}

// Frames from the last file's completion to the final 1: the XML phase and the finishing step.
std::uint64_t xmlPhaseFrames = 0;

void loadQueue(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        // A new manager for each iteration, so nothing loaded by the previous one is reused.
        // Creating it and queueing the files fall inside the timed part.
        auto manager = std::make_shared<common::CustomAssetManager>(w.services());
        manager->verbose = false;
        for (const auto& file : w.screen.files) {
            manager->enqueueWithName(file, file.stem().string());
        }
        bool done = false;
        std::uint64_t filesDone = 0;
        manager->loadQueue([&](double ratio) {
            // Notes the frame at which progress first reaches 0.9. Zero means not noted yet, so a
            // later 0.95 leaves the mark alone. Marked at frame 12 and finished at 15, the XML
            // phase counts 3 frames.
            if (ratio >= 0.9 && filesDone == 0) {
                filesDone = w.loop.frameCount();
            }
            done = ratio >= 1.0;
        });
        (void)w.stepUntil([&] { return done; });
        // Overwritten by each iteration, so main prints the value of the last one.
        xmlPhaseFrames = w.loop.frameCount() - filesDone;
        // Releasing the assets is not part of a load, so the purge is kept off the clock.
        state.PauseTiming();
        manager->purge();
        state.ResumeTiming();
    }
}

// The baseline works in two passes: callbacks build textures, parse XML and make sounds as files
// arrive, then atlases and fonts are made. An atlas needs its texture, which may arrive after its
// XML.
void loadDirectly(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        std::map<std::string, std::shared_ptr<engine::Texture>> textures;
        std::vector<std::pair<std::string, std::shared_ptr<pugi::xml_document>>> documents;
        std::vector<std::shared_ptr<engine::Sound>> sounds;
        std::size_t open = w.screen.files.size();
        for (const auto& file : w.screen.files) {
            const std::string ext = file.extension().string();
            const int type = ext == ".rqz"    ? io::NativeConstants::FILE_TYPE_RQZ
                             : ext == ".xmlz" ? io::NativeConstants::FILE_TYPE_COMPRESSED
                                              : io::NativeConstants::FILE_TYPE_RAW;
            // The extension and name are copied into the callback because the loop's variables are
            // gone when it runs. The rest is captured by reference, which holds because stepUntil
            // below keeps this function waiting until every callback has run.
            w.loader->load(file.string(), type,
                           [&, ext, name = file.stem().string()](common::RawLoadResult&& r) {
                               --open;
                               if (ext == ".rqz") {
                                   textures[name] = engine::Texture::fromBgra(
                                       w.renderer, r.data, r.width, r.height, static_cast<float>(r.scale));
                               } else if (ext == ".xmlz") {
                                   // load_buffer works on its own copy of the bytes, so the
                                   // document can be kept after the load result is gone.
                                   auto doc = std::make_shared<pugi::xml_document>();
                                   (void)doc->load_buffer(r.data.data(), r.data.size());
                                   documents.emplace_back(name, std::move(doc));
                               } else {
                                   sounds.push_back(std::make_shared<engine::Sound>(
                                       name, std::vector<std::int16_t>(r.data.size() / 2)));
                               }
                           });
        }
        (void)w.stepUntil([&] { return open == 0; });
        for (const auto& [name, doc] : documents) {
            const pugi::xml_node root = doc->document_element();
            if (std::string_view(root.name()) == "TextureAtlas") {
                // Turns "atlas3.png" into "atlas3", the key its texture was stored under. The
                // lookup with at() throws if no such texture was loaded.
                const std::string image = fs::path(root.attribute("imagePath").as_string()).stem().string();
                std::ostringstream text;
                // TextureAtlas and BitmapFont::parse take text, not a parsed node, so the document
                // is written out again, without indentation.
                doc->save(text, "", pugi::format_raw);
                benchmark::DoNotOptimize(
                    std::make_shared<engine::TextureAtlas>(textures.at(image), text.str()).get());
            } else if (std::string_view(root.name()) == "font") {
                std::ostringstream text;
                doc->save(text, "", pugi::format_raw);
                // The two SIDE arguments are the size of the font's texture, which every generated
                // image shares.
                benchmark::DoNotOptimize(engine::BitmapFont::parse(text.str(), SIDE, SIDE));
            }
        }
    }
}

BENCHMARK(loadQueue)->Unit(benchmark::kMillisecond);
BENCHMARK(loadDirectly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The names must match the two benchmark functions, with the measured side first and the
    // baseline second. The exit code is held back until the frame count is printed.
    const int rc = vesk::bench::runWithRatio(argc, argv, "loadQueue", "loadDirectly", 1.3);
    // The 13 documents are the 10 atlases and 3 fonts. The count stays 0 if loadQueue was not run.
    std::printf("frames of 1/60 s from the last file to the final 1 (13 atlas and font documents): %llu\n",
                static_cast<unsigned long long>(xmlPhaseFrames));
    return rc;
}
