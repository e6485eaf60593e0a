// The animation player's per-frame work. drawFrame over 200 part players (10 with colour matrices)
// against setting the same transforms and alphas on 200 plain engine images (target at most 1.5x
// and 1 us per part), also as a late 5-frame tick with drop-frame on and off; the re-sort after
// one priority change against std::stable_sort of 200 pointers (target at most 2x), and after
// many for comparison; and the draw calls of a frame of 150 parts from 3 cell maps with mixed
// blend modes against the runs of (texture, blend mode, filter) in draw order. Fails when a frame
// without a priority change would sort. The drawFrame ratio is also timed with both sides in
// turns, so that a change in the machine's load falls on both. Runs offscreen
// (SDL_VIDEODRIVER=offscreen).

#include "InterleavedRatio.hpp"
#include "RatioReporter.hpp"

#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/CellMap.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"
#include "vesk/sspjplayer/xml/SspjLoader.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using namespace vesk;

// Frames run from 0 to 59. This is also the number of parts that get a PRIO track, so it must not
// exceed PARTS if every frame is to have a part of its own that jumps.
constexpr int FRAMES = 60;
constexpr int PARTS = 200;

// Part i: a cell of map i % maps, moving and fading on linear tracks; the first `tinted` carry a
// colour blend; part i (i < FRAMES) jumps to the front on frame i; blend modes cycle in blocks.
std::string pack(int parts, int maps, int tinted, bool mixedBlends)
{
    static const char* const blends[] = {"mix", "add", "mul"};
    std::string xml = "<SpriteAnimePack><name>bench</name><Model><partList>";
    for (int i = 0; i < parts; ++i) {
        // The parts do not depend on each other: parentIndex is -1, inheritance is self and both
        // rates are 0. With mixed blends the mode changes every ten parts: 0 to 9 mix, 10 to 19
        // add, 20 to 29 mul, 30 to 39 mix again.
        xml += "<value><name>p" + std::to_string(i) + "</name><arrayIndex>" + std::to_string(i) +
               "</arrayIndex><parentIndex>-1</parentIndex><type>normal</type><show>1</show><inheritType>self"
               "</inheritType><ineheritRates><ALPH>0</ALPH><HIDE>0</HIDE></ineheritRates><alphaBlendType>" +
               (mixedBlends ? blends[(i / 10) % 3] : "mix") + "</alphaBlendType></value>";
    }
    xml +=
        "</partList></Model><animeList><anime><name>main</name><settings><fps>60</fps><frameCount>" +
        std::to_string(FRAMES) +
        "</frameCount><sortMode>prio</sortMode><canvasSize>640 1136</canvasSize><pivot>0 0</pivot></settings>"
        "<partAnimes>";
    // Two keys, the second on the last frame (59), so the value differs on each frame of the loop
    // and no frame falls after the final key.
    const auto track = [](const char* tag, double from, double to) {
        return std::string("<attribute tag=\"") + tag + "\"><key time=\"0\" ipType=\"linear\"><value>" +
               std::to_string(from) + "</value></key><key time=\"" + std::to_string(FRAMES - 1) +
               "\"><value>" + std::to_string(to) + "</value></key></attribute>";
    };
    for (int i = 0; i < parts; ++i) {
        xml += "<partAnime><partName>p" + std::to_string(i) + "</partName><attributes>";
        // The map changes every 25 parts: with three maps, parts 0 to 24 use map 0, 25 to 49 map
        // 1, 50 to 74 map 2, then map 0 again. Blend blocks are 10 long, so the two kinds of
        // boundary mostly fall in different places. The cell names c0 to c7 must exist in what
        // cellMap writes.
        xml += "<attribute tag=\"CELL\"><key time=\"0\"><value><mapId>" + std::to_string((i / 25) % maps) +
               "</mapId><name>c" + std::to_string(i % 8) + "</name></value></key></attribute>";
        // PlainImages::drawFrame repeats these ranges as formulas, so a change to position,
        // rotation, scale or alpha here has to be made there too, or the two sides no longer do
        // the same work.
        xml += track("POSX", -300 + i * 3, -250 + i * 3);
        xml += track("POSY", 500 - i * 5, 450 - i * 5);
        xml += track("ROTZ", 0, 90 + i);
        xml += track("SCLX", 1, 1.5);
        xml += track("ALPH", 1, 0.5);
        xml += "<attribute tag=\"HIDE\"><key time=\"0\"><value>0</value></key></attribute>";
        // Interpolation none makes the priority a step: part 5 stays at 0 through frame 4 and is
        // 1005 from frame 5. The values grow with i, so each part that jumps passes those that
        // jumped before it. Parts from 60 on have no priority track.
        if (i < FRAMES) {
            xml +=
                "<attribute tag=\"PRIO\"><key time=\"0\" ipType=\"none\"><value>0</value></key><key time=\"" +
                std::to_string(i) + "\"><value>" + std::to_string(1000 + i) + "</value></key></attribute>";
        }
        if (i < tinted) {
            xml += "<attribute tag=\"VCOL\"><key time=\"0\"><value><blendType>mix</blendType><target>whole"
                   "</target><color><rgba>FF30A0FF</rgba><rate>0.5</rate></color></value></key></attribute>";
        }
        xml += "</attributes></partAnime>";
    }
    // Three names are written whatever `maps` is, so `maps` must lie between 1 and 3; zero would
    // also break the remainder that picks the mapId. The order matches the cell maps
    // World::project adds.
    return xml + "</partAnimes></anime></animeList><cellmapNames><value>m0.ssce</value><value>m1.ssce</value>"
                 "<value>m2.ssce</value></cellmapNames></SpriteAnimePack>";
}

std::string cellMap(int index)
{
    std::string xml = "<SpriteCellMap><name>m" + std::to_string(index) + "</name><imagePath>m" +
                      std::to_string(index) + ".png</imagePath><cells>";
    // Eight cells of 16 x 16 in one row, the last starting at x = 112, exactly fill the 128 x 16
    // texture made in World::project.
    for (int c = 0; c < 8; ++c) {
        xml += "<cell><name>c" + std::to_string(c) + "</name><pos>" + std::to_string(c * 16) +
               " 0</pos><size>16 16</size><pivot>0 0</pivot></cell>";
    }
    return xml + "</cells></SpriteCellMap>";
}

struct World {
    // Members are built in this order and destroyed in reverse, so the window exists before the
    // renderer is made and outlives it.
    engine::SdlWindow window{{.width = 64, .height = 64, .headless = true}};
    engine::Renderer renderer;
    engine::Juggler juggler;

    std::shared_ptr<sspjplayer::Project> project(int parts, int tinted, bool mixedBlends)
    {
        auto made = std::make_shared<sspjplayer::Project>("bench.sspj");
        const auto doc = sspjplayer::SspjLoader::loadXML(pack(parts, 3, tinted, mixedBlends));
        made->animePacks().push_back(sspjplayer::AnimePack::loadXml(doc->document_element()));
        for (int m = 0; m < 3; ++m) {
            const auto cells = sspjplayer::SspjLoader::loadXML(cellMap(m));
            auto map = sspjplayer::CellMap::loadXml(cells->document_element());
            // Each map gets a solid texture in its own colour: shifting 0x40 by 0, 8 and 16 bits
            // gives FF000040, FF004000 and FF400000.
            map->loadTexture(engine::Texture::fromColor(renderer, 128, 16, 0xFF000000U | (0x40U << (8 * m))));
            made->cellMaps().push_back(std::move(map));
        }
        return made;
    }

    std::shared_ptr<sspjplayer::AnimePlayer> player(int parts, int tinted, bool mixedBlends = false)
    {
        // The player is handed plain pointers to this object's juggler and renderer, so the World
        // has to outlive it. Callers dispose the player when they are done.
        auto made = std::make_shared<sspjplayer::AnimePlayer>(
            project(parts, tinted, mixedBlends), sspjplayer::AnimePlayerContext{&juggler, &renderer});
        // Set before start, so that starting does not also begin playback. The benchmarks choose
        // the frames themselves, and lateTick calls play explicitly.
        made->setIsAutoPlay(false);
        made->start();
        return made;
    }
};

World& world()
{
    // Created on the first call, so the window opens only when a benchmark or report needs it, and
    // all of them share one renderer and one juggler.
    static World w;
    return w;
}

void drawFrame(benchmark::State& state)
{
    const auto player = world().player(PARTS, 10);
    int frame = 0;
    for (auto _ : state) {
        player->drawFrame(frame);
        // Advancing on each pass keeps the values changing. Going from 58 to 59 raises one part's
        // priority, while the wrap from 59 to 0 takes the raised ones back down, so both cases are
        // part of the average.
        frame = (frame + 1) % FRAMES;
    }
    // The rate is 200 parts times the iterations over the elapsed time, and the inversion turns it
    // into time per part: a frame of 100 us gives 0.5 us.
    state.counters["ns/part"] =
        benchmark::Counter(static_cast<double>(PARTS),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    player->dispose();
}

// The same values set by hand on plain images: what a player without tracks would cost.
class PlainImages {
public:
    PlainImages()
    {
        // One texture serves all the images, so making textures is no part of this side's cost.
        const auto texture = engine::Texture::fromColor(world().renderer, 16, 16, 0xFF808080);
        for (int i = 0; i < PARTS; ++i) {
            images_.push_back(std::make_shared<engine::Image>(texture));
        }
    }

    void drawFrame(int frame)
    {
        // Dividing by 59 rather than 60 makes t reach exactly 1 on the last frame, where the
        // player's tracks have their second key.
        const float t = static_cast<float>(frame) / (FRAMES - 1);
        for (int i = 0; i < PARTS; ++i) {
            engine::Image& image = *images_[static_cast<std::size_t>(i)];
            // For part 10 on frame 59, x is -270 + 50 = -220, the end of its POSX track. The y
            // value and the rotation take the opposite sign of the track values, and degrees
            // become radians.
            image.setPosition(static_cast<float>(-300 + i * 3) + 50 * t,
                              -(static_cast<float>(500 - i * 5) - 50 * t));
            image.setRotation(-static_cast<float>((90 + i) * t * M_PI / 180));
            image.setScaleX(1 + 0.5F * t);
            image.setAlpha(1 - 0.5F * t);
        }
        // Reading a matrix back gives the setters a result that the compiler must treat as used.
        benchmark::DoNotOptimize(images_.front()->transformationMatrix());
    }

private:
    std::vector<std::shared_ptr<engine::Image>> images_;
};

void plainImages(benchmark::State& state)
{
    PlainImages images;
    int frame = 0;
    for (auto _ : state) {
        images.drawFrame(frame);
        frame = (frame + 1) % FRAMES;
    }
}

// Both sides in turns: 41 rounds of 60 frames x 20 each.
vesk::bench::RatioSpread interleavedDrawFrame()
{
    const auto player = world().player(PARTS, 10);
    PlainImages images;
    // 1200 calls are 20 whole loops of the animation, so every round starts on frame 0 and weighs
    // all frames equally, including the costlier wrap.
    constexpr int PER_ROUND = FRAMES * 20;
    // Each side keeps its own counter, because the two lambdas are called separately and each must
    // step through the same sequence of frames.
    int playerFrame = 0;
    int imageFrame = 0;
    const auto spread = vesk::bench::interleavedRatio(
        41, PER_ROUND,
        [&] {
            player->drawFrame(playerFrame);
            playerFrame = (playerFrame + 1) % FRAMES;
            return true;
        },
        [&] {
            images.drawFrame(imageFrame);
            imageFrame = (imageFrame + 1) % FRAMES;
            return true;
        });
    player->dispose();
    return spread;
}

void lateTick(benchmark::State& state)
{
    const auto player = world().player(PARTS, 10);
    // Argument 1 turns drop-frame on and 0 turns it off; main looks the results up as lateTick/1
    // and lateTick/0.
    player->setDropFrameEnabled(state.range(0) != 0);
    player->play();
    for (auto _ : state) {
        // At the animation's 60 frames per second, 5/60 of a second is five frames in a single
        // tick.
        world().juggler.advanceTime(5.0 / 60);
    }
    player->dispose();
}

// Parts change their priority since the frame last ordered (part f moves to the front on frame f),
// then the end-of-frame step re-sorts: one part after frame f - 1, up to 59 after frame 0.
void resortAfter(benchmark::State& state, bool oneChange)
{
    const auto player = world().player(PARTS, 0);
    int frame = 1;
    for (auto _ : state) {
        // Only the player's own draw call is timed. Ordering the earlier frame and moving the
        // parts on are preparation, repeated each pass because the timed call leaves the parts in
        // order.
        state.PauseTiming();
        // With frame = 5, one change means the player ordered frame 4 and only part 5 rises
        // afterwards. Otherwise it ordered frame 0 and parts 1 to 5 rise together.
        player->drawFrame(oneChange ? frame - 1 : 0);
        // Drawing the parts directly changes their priorities without giving the player the chance
        // to re-sort, which leaves that work for the timed call.
        for (const auto& part : player->partPlayers()) {
            part->draw(frame);
        }
        state.ResumeTiming();
        player->draw(frame);
        // Runs from 1 to 59 and back to 1. It skips 0, since the one-change case draws frame - 1
        // first.
        frame = frame % (FRAMES - 1) + 1;
    }
    player->dispose();
}

void resortAfterOneChange(benchmark::State& state)
{
    resortAfter(state, true);
}

void resortAfterManyChanges(benchmark::State& state)
{
    resortAfter(state, false);
}

void stableSortOfPointers(benchmark::State& state)
{
    // Each value has its own allocation, so a comparison follows two pointers, much as comparing
    // priorities held in separate part objects would.
    std::vector<std::unique_ptr<int>> owned;
    for (int i = 0; i < PARTS; ++i) {
        owned.push_back(std::make_unique<int>(0));
    }
    std::vector<int*> order;
    int changed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // The order is rebuilt each pass; otherwise the previous result would be the input. One
        // value then becomes 1000 and its pointer has to travel to the end, past equal values
        // whose order must hold.
        order.clear();
        for (auto& p : owned) {
            *p = 0;
            order.push_back(p.get());
        }
        *owned[static_cast<std::size_t>(changed)] = 1000;
        state.ResumeTiming();
        std::stable_sort(order.begin(), order.end(), [](const int* a, const int* b) { return *a < *b; });
        benchmark::DoNotOptimize(order.data());
        // Cycles through 1 to 199, so the distance the changed element travels varies from almost
        // the whole list to nothing.
        changed = changed % (PARTS - 1) + 1;
    }
}

BENCHMARK(drawFrame);
BENCHMARK(plainImages);
BENCHMARK(lateTick)->Arg(1)->Arg(0);
BENCHMARK(resortAfterOneChange);
BENCHMARK(resortAfterManyChanges);
BENCHMARK(stableSortOfPointers);

// Leaves that draw, in draw order, with the blend mode in force.
void collectRuns(engine::DisplayObject& object, engine::BlendMode inherited,
                 std::vector<std::tuple<const void*, engine::BlendMode, const void*>>& out)
{
    // Leaving here drops the whole subtree, so children of a hidden or fully transparent object
    // are not counted either.
    if (!object.visible() || object.alpha() <= 0) {
        return;
    }
    const engine::BlendMode blend =
        object.blendMode() == engine::BlendMode::Auto ? inherited : object.blendMode();
    // The key uses the root texture, so two cells cut from the same map compare equal. The
    // addresses serve only for comparison and are meaningful while the display tree is alive.
    if (auto* image = dynamic_cast<engine::Image*>(&object); image && image->texture()) {
        out.emplace_back(&image->texture()->root(), blend, object.filter().get());
        return;
    }
    if (auto* container = dynamic_cast<engine::DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->children()) {
            collectRuns(*child, blend, out);
        }
    }
}

// Draws one frame twice: the second time no priority changes, so nothing may be marked for sorting.
bool unchangedFrameSortsNothing()
{
    const auto player = world().player(PARTS, 0);
    player->drawFrame(7);
    // Drawing the parts directly keeps the player's end-of-frame step from running before the flag
    // is read, so a mark set by any part would still be visible.
    for (const auto& part : player->partPlayers()) {
        part->draw(7);
    }
    const bool marked = player->partOrderDirtyFlag();
    std::printf("a frame without a change sorts %s (target nothing)\n", marked ? "the parts" : "nothing");
    player->dispose();
    return !marked;
}

void reportDrawCalls()
{
    World& w = world();
    auto stage = std::make_shared<engine::Stage>(640, 1136);
    auto player = w.player(150, 0, true);
    stage->addChild(player);
    // On frame 30 the early parts have already jumped to the front, which breaks up the blocks of
    // equal map and blend mode. Alpha is still about 0.75, so fading hides no part.
    player->drawFrame(FRAMES / 2);
    // Half of 640 x 1136, which puts the origin of the animation at the middle of the stage.
    player->setPosition(320, 568);
    w.renderer.renderStage(*stage, 640, 1136);
    std::vector<std::tuple<const void*, engine::BlendMode, const void*>> leaves;
    collectRuns(*stage, engine::BlendMode::Normal, leaves);
    int runs = 0;
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        // The first leaf opens a run, and so does each leaf that differs from the one before: A A
        // B A counts as 3. Testing i == 0 first keeps the index from going below zero.
        runs += i == 0 || leaves[i] != leaves[i - 1] ? 1 : 0;
    }
    std::printf(
        "draw calls for %zu visible parts: %d, runs of (texture, blend mode, filter): %d (target at most the "
        "runs)\n",
        leaves.size(), w.renderer.drawCalls(), runs);
    player->dispose();
    stage->dispose();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    vesk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double plain = reporter.time("plainImages");
    const double sort = reporter.time("stableSortOfPointers");
    // Both times are divisors below, so the ratios are printed only when both are positive.
    if (plain > 0 && sort > 0) {
        std::printf("machine: %s\n", vesk::bench::machineName().c_str());
        // The times are in nanoseconds for one frame: 200000 divided by 200 parts and by 1000 is 1
        // us per part.
        std::printf(
            "ratio drawFrame / plainImages = %.2f (target at most 1.50), %.3f us per part (target at most "
            "1)\n",
            reporter.time("drawFrame") / plain, reporter.time("drawFrame") / PARTS / 1000.0);
        std::printf("late 5-frame tick: drop-frame on %.1f us, off %.1f us\n",
                    reporter.time("lateTick/1") / 1000.0, reporter.time("lateTick/0") / 1000.0);
        std::printf("ratio resortAfterOneChange / stableSortOfPointers = %.2f (target at most 2.00); after "
                    "many changes %.2f\n",
                    reporter.time("resortAfterOneChange") / sort,
                    reporter.time("resortAfterManyChanges") / sort);
    }
    vesk::bench::printRatio("drawFrame", "plainImages", interleavedDrawFrame(), 1.5);
    reportDrawCalls();
    // Only this check decides the exit code; the ratios and the draw calls are printed for the
    // reader and do not fail the run.
    return unchangedFrameSortsNothing() ? 0 : 1;
}
