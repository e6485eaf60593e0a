// The title's terms of use: from the arrival of a 20 KB text to the first drawn frame with the
// viewer (built as the title builds it: size 12, leading -5, the agree buttons, the sample COMMON6
// foundation played by the real animation player), against HarfBuzz shaping and FreeType advances
// with greedy line breaking of the same text at the same size and width alone. Prints the ratio
// (target: at most 2), and where the time goes: the viewer's first frame without the text, our
// text field's layout of the text alone, a frame with nothing new on this machine's renderer, and
// the first arrival in a run, when the glyphs in view are not yet in the atlas. The first frame's
// time splits into the GL driver's (the renderer's and the textures' GL calls, and waiting for the
// frame to finish: on a software GPU, its rasterising) and our own code's (the rest). The target
// line compares our own code with the baseline: on a device the GPU draws beside the frame
// thread, while here the driver rasterises on the same CPU; the whole frame is printed below it.
//
// The text arrives after a finished frame, so each measured run starts from one, and so do the
// baseline's and the layout's runs (argument 1): the frame thread has just woken from waiting for
// the driver, which on this machine makes the same work up to half as slow again as in a loop that
// never waits. The baseline run back to back (argument 0) is printed too.

#include "RatioReporter.hpp"
#include "support/PlainProject.hpp"
#include "vesk/common/display/StockedAssets.hpp"

#include "vesk/boot/TitleScreen.hpp"
#include "vesk/common/display/AnimeControlPlayer.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/VeskTheme.hpp"
#include "vesk/common/display/dialog/TextViewer.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/text/FontLocator.hpp"
#include "engine/display/text/FontRegistry.hpp"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

using namespace vesk;

constexpr std::size_t TEXT_BYTES = 20 * 1024;
constexpr int FONT_PIXELS = 12;
constexpr float LEADING = -5;
// The viewer's text box.
constexpr float TEXT_WIDTH = 545;

// The sample terms repeated to 20 KB, cut at a line end.
const std::string& termsText()
{
    static const std::string text = [] {
        std::ifstream in(std::string(VESK_SOURCE_DIR) +
                         "/content/res/v1/text/home/acceptable_use_policy.txt");
        std::stringstream whole;
        whole << in.rdbuf();
        const std::string sample = whole.str();
        if (sample.empty()) {
            throw std::runtime_error("the sample terms are missing");
        }
        std::string out;
        while (out.size() < TEXT_BYTES) {
            out += sample;
        }
        return out.substr(0, out.rfind('\n', TEXT_BYTES) + 1);
    }();
    return text;
}

// The offscreen window, its renderer, the theme and the sample projects, shared by both runs.
struct Rig {
    engine::SdlWindow window{{.width = 640, .height = 1136, .headless = true}};
    std::unique_ptr<engine::Renderer> renderer = std::make_unique<engine::Renderer>();
    engine::Juggler juggler;
    std::shared_ptr<common::VeskTheme> theme = common::VeskTheme::install(renderer.get());
    std::shared_ptr<common::testing::StockedAssets> assets =
        std::make_shared<common::testing::StockedAssets>();
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(640, 1136);

    Rig()
    {
        common::SspjBasedControl::installServices(
            {&juggler, common::AnimeControlPlayer::factory({&juggler, renderer.get()}),
             [] { return false; }});
        for (const auto& [info, file] : {std::pair{&common::Projects::COMMON6(), "common_6"},
                                         std::pair{&common::Projects::POPUP(), "popup"}}) {
            const auto project = vesk::testing::loadPlainProject(
                juggler, *renderer, std::string("vesk/title/") + file + ".ssae", info->id);
            if (!project) {
                throw std::runtime_error(std::string("the sample project ") + file + " did not load");
            }
            assets->addAllProject({{info->id, project}});
        }
    }
    ~Rig()
    {
        stage->removeChildren(true);
        common::SspjBasedControl::installServices({});
        engine::Theme::install(nullptr);
        renderer.reset();
    }

    // One frame as the frame loop runs it: advance, render and finish. Gives the GL driver's part of
    // its wall time.
    std::chrono::steady_clock::duration frame()
    {
        const auto gl = [this] { return renderer->drawTime() + renderer->textureTime(); };
        const auto before = gl();
        juggler.advanceTime(1.0 / 30);
        renderer->renderStage(*stage, 640, 1136);
        const auto drawn = std::chrono::steady_clock::now();
        glFinish();
        return std::chrono::steady_clock::now() - drawn + gl() - before;
    }
};

Rig& rig()
{
    static Rig instance;
    return instance;
}

// Argument 0 shows the viewer without its text: the cost of its own pictures; 2 shows the text on
// an empty glyph atlas.
void viewerFirstFrame(benchmark::State& state)
{
    Rig& r = rig();
    const std::string text = state.range(0) != 0 ? termsText() : std::string();
    const bool coldAtlas = state.range(0) == 2;
    std::chrono::duration<double, std::milli> driver{};
    for (auto _ : state) {
        if (coldAtlas) {
            state.PauseTiming();
            engine::FontRegistry::shared().atlas().clear();
            state.ResumeTiming();
        }
        auto viewer = std::make_shared<common::TextViewer>(r.assets, false, false);
        viewer->isHTML = false;
        viewer->scrollTextFontSize = boot::TitleScreen::TERMS_FONT_SIZE;
        viewer->scrollTextLeading = boot::TitleScreen::TERMS_LEADING;
        viewer->setTitle(boot::TitleScreen::TERMS_TITLE);
        viewer->setText(text);
        r.stage->addChild(viewer);
        driver += r.frame();

        state.PauseTiming();
        viewer->removeFromParent(true);
        r.frame();
        state.ResumeTiming();
    }
    state.counters["driver_ms"] = benchmark::Counter(driver.count(), benchmark::Counter::kAvgIterations);
}

// A frame of the stage with nothing new: the floor of any first frame here.
void emptyFrame(benchmark::State& state)
{
    Rig& r = rig();
    for (auto _ : state) {
        r.frame();
    }
}

// A frame drawn and finished outside the measured time, as before the text's arrival.
void finishAFrame(benchmark::State& state)
{
    state.PauseTiming();
    rig().frame();
    state.ResumeTiming();
}

// Our text field's layout of the text in the viewer's format and width, nothing drawn; after a
// finished frame.
void fieldLayout(benchmark::State& state)
{
    rig();
    engine::TextFormat format;
    format.font = "NotoSans";
    format.size = boot::TitleScreen::TERMS_FONT_SIZE;
    format.leading = boot::TitleScreen::TERMS_LEADING;
    format.kerning = false;
    format.horizontalAlign = engine::HAlign::Left;
    format.verticalAlign = engine::VAlign::Top;
    for (auto _ : state) {
        finishAFrame(state);
        engine::TextField field(TEXT_WIDTH, 0);
        field.setAutoSize(engine::AutoSize::Vertical);
        field.setFormat(format);
        field.setText(termsText());
        benchmark::DoNotOptimize(field.layout().glyphs.data());
    }
}

// The same font file, size, text and width, with nothing of ours.
struct BareText {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;

    BareText()
    {
        auto file = engine::FontLocator::find("Noto Sans CJK JP", "Medium");
        if (!file) {
            file = engine::FontLocator::find("Noto Sans CJK JP", "Regular");
        }
        if (!file || FT_Init_FreeType(&library) != 0 ||
            FT_New_Face(library, file->path.c_str(), file->faceIndex, &face) != 0) {
            throw std::runtime_error("no Noto Sans CJK JP face");
        }
        FT_Set_Pixel_Sizes(face, 0, FONT_PIXELS);
        font = hb_ft_font_create_referenced(face);
    }
    ~BareText()
    {
        hb_font_destroy(font);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    // Shapes each paragraph and breaks it into lines of the width; gives the text's height.
    float layout(const std::string& text, std::vector<float>& xs) const
    {
        xs.clear();
        const float lineHeight = static_cast<float>(face->size->metrics.height) / 64 + LEADING;
        float height = 0;
        hb_buffer_t* buffer = hb_buffer_create();
        std::size_t start = 0;
        while (start < text.size()) {
            const auto end = std::min(text.find('\n', start), text.size());
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf8(buffer, text.data() + start, static_cast<int>(end - start), 0,
                               static_cast<int>(end - start));
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(font, buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
            float x = 0;
            height += lineHeight;
            for (unsigned i = 0; i < count; ++i) {
                const float advance = static_cast<float>(positions[i].x_advance) / 64;
                if (x + advance > TEXT_WIDTH) {
                    x = 0;
                    height += lineHeight;
                }
                xs.push_back(x + static_cast<float>(positions[i].x_offset) / 64);
                x += advance;
            }
            start = end + 1;
        }
        hb_buffer_destroy(buffer);
        return height;
    }
};

// Argument 1 starts each run after a finished frame, 0 runs back to back.
void shapeAndLayoutAlone(benchmark::State& state)
{
    rig();
    static const BareText bare;
    const std::string& text = termsText();
    const bool afterAFrame = state.range(0) != 0;
    std::vector<float> xs;
    for (auto _ : state) {
        if (afterAFrame) {
            finishAFrame(state);
        }
        benchmark::DoNotOptimize(bare.layout(text, xs));
        benchmark::DoNotOptimize(xs.data());
    }
}

BENCHMARK(viewerFirstFrame)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(emptyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(fieldLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(shapeAndLayoutAlone)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    vesk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double base = reporter.time("shapeAndLayoutAlone/1");
    if (base <= 0) {
        return 0;
    }
    // Our own code's part of a first frame: its wall time less the GL driver's.
    const auto ours = [&reporter](const std::string& name) {
        return reporter.time(name) - reporter.counter(name, "driver_ms");
    };
    const double whole = reporter.time("viewerFirstFrame/1");
    std::printf("machine: %s\n", vesk::bench::machineName().c_str());
    std::printf("ratio viewerFirstFrame (our code) / shapeAndLayoutAlone = %.2f (target at most 2.00)\n",
                ours("viewerFirstFrame/1") / base);
    std::printf(
        "  of which the viewer's pictures without text: %.2f, the text: %.2f (its layout alone: %.2f)\n",
        ours("viewerFirstFrame/0") / base, (ours("viewerFirstFrame/1") - ours("viewerFirstFrame/0")) / base,
        reporter.time("fieldLayout") / base);
    std::printf(
        "  the whole first frame with the GL driver: %.2f, of which the driver: %.2f; a frame with nothing "
        "new: %.2f\n",
        whole / base, reporter.counter("viewerFirstFrame/1", "driver_ms") / base,
        reporter.time("emptyFrame") / base);
    std::printf("  the first arrival in a run, on an empty glyph atlas: %.2f (our code), %.2f (whole)\n",
                ours("viewerFirstFrame/2") / base, reporter.time("viewerFirstFrame/2") / base);
    const double backToBack = reporter.time("shapeAndLayoutAlone/0");
    if (backToBack > 0) {
        std::printf(
            "  against the baseline run back to back (%.3f ms, after a frame %.3f ms): %.2f (our code)\n",
            backToBack, base, ours("viewerFirstFrame/1") / backToBack);
    }
    return 0;
}
