// The locked choice list sliding in and out over a playing story, as the story player shows it: a
// select of six options (four locked on four characters' plates, two free) in the sliding
// navigator, slid in, held, slid out and disposed, again and again, at 60 frames a second. Each
// frame's update and draw are timed on this thread's CPU clock (the software GPU's raster threads
// are not counted) with their allocations. The figures: the mean and worst frame of the slides
// against 10% of a 16.7 ms frame (1.67 ms), the allocations of the steady frames (all but the
// frame that opens the list, the one whose slide-in ends with the navigator's completion events,
// the one that closes it and the one that removes it; target 0), the driver's texture uploads in
// them, and the shown rows whose plate is not the ADV project's cell (target 0). The baseline is
// the same story's frame without the list.

#include "vesk/adventure/AdventureTestSupport.hpp"

#include "vesk/adventure/display/DialogWithTransition.hpp"
#include "vesk/adventure/display/LockedChoiceDialog.hpp"
#include "vesk/adventure/display/LockedChoiceItemRenderer.hpp"
#include "vesk/adventure/scenario/SceneNode.hpp"

#include "engine/display/Renderer.hpp"
#include "engine/ui/List.hpp"

#include "ui/FrameTimer.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace vesk;

constexpr double FRAME = 1.0 / 60;
constexpr double TARGET_MS = 16.7 * 0.10;
// Frames the list stays in between its slides.
constexpr int HELD_FRAMES = 10;
constexpr int CYCLES = 8;

const std::string kChoice =
    adventure::testsupport::story("<scene id='c'><p><text>どれ？</text></p><select>"
                                  "<option href='a' locked='yes' characterId='1'>ハルと港へ</option>"
                                  "<option href='a' locked='yes' characterId='2'>ミナトと書庫へ</option>"
                                  "<option href='a' locked='yes' characterId='3'>三人目と屋上へ</option>"
                                  "<option href='a' locked='yes' characterId='4'>四人目と中庭へ</option>"
                                  "<option href='a'>ひとりで進む</option>"
                                  "<option href='_end'>帰る</option></select></scene>"
                                  "<scene id='a'><p><text>先</text></p></scene>");

class Slide : public adventure::testsupport::AdventureTest {
public:
    Slide()
    {
        SetUp();
        open(kChoice, "slide", [](screenparam::ADVScreenParam& param) {
            for (const std::int32_t charId : {1, 2, 3, 4}) {
                auto key = std::make_shared<data::CmddStoryCharacterKey>();
                key->keyItemName = "鍵";
                key->characterId = charId;
                key->keyItemId = 7;
                key->num = 1;
                param.keyList.push_back(key);
            }
            param.keyStockDic[7] = 4;
        });
        if (!untilPlaying()) {
            throw std::runtime_error("the story does not play");
        }
        // The paragraph typed out and the HUD at rest.
        for (int i = 0; i < 120; ++i) {
            frame();
            draw();
        }
    }
    Slide(const Slide&) = delete;
    Slide& operator=(const Slide&) = delete;
    ~Slide() override { TearDown(); }
    void TestBody() override {}

    void frame()
    {
        juggler.advanceTime(FRAME);
        stage->advanceTime(FRAME);
    }
    void draw() { rig.gl.renderer->renderStage(*stage, 640, 1136); }

    // The list in its navigator over the screen, as the story player shows a locked select.
    void openList()
    {
        list_ = std::make_shared<adventure::display::LockedChoiceDialog>(
            screen.get(), screen->currentScene()->select->options);
        wrapper_ = std::make_shared<adventure::display::DialogWithTransition>(list_);
        popUps->addPopUp(wrapper_);
    }
    void closeList() { wrapper_->close(); }
    // Whether the list is gone from the pop-ups (then it is let go).
    bool removed()
    {
        if (wrapper_ && !wrapper_->parent()) {
            wrapper_.reset();
            list_.reset();
            return true;
        }
        return false;
    }
    // Whether the list stands at its place, its slide-in over.
    [[nodiscard]] bool slidIn() const { return list_ && list_->x() == 0; }

    // Shown rows whose plate is not the ADV project's cell for their option.
    [[nodiscard]] int rowsWithOwnPlate() const
    {
        int own = 0;
        const auto& options = list_->list()->dataProvider();
        for (std::size_t i = 0; i < options.size(); ++i) {
            const auto* row = dynamic_cast<adventure::display::LockedChoiceItemRenderer*>(
                list_->list()->rendererForIndex(static_cast<int>(i)));
            if (row == nullptr) {
                continue;
            }
            const auto& option = std::any_cast<const adventure::scenario::OptionNode&>(options[i]);
            if (!row->picture() || row->picture()->texture() != screen->getChoiceTexture(option.charId)) {
                ++own;
            }
        }
        return own;
    }
    [[nodiscard]] double uploadSeconds() const
    {
        return std::chrono::duration<double>(rig.gl.renderer->textureTime()).count();
    }

private:
    std::shared_ptr<adventure::display::LockedChoiceDialog> list_;
    std::shared_ptr<adventure::display::DialogWithTransition> wrapper_;
};

struct FrameCost {
    double ms = 0;
    long allocations = 0;
    double uploadMs = 0;
};

// One frame with `before` run at its start (the tap that opens or closes), timed whole.
template <typename Before>
FrameCost timedFrame(Slide& slide, Before&& before)
{
    const long a0 = bench::allocationCount();
    const double u0 = slide.uploadSeconds();
    const double t0 = bench::threadSeconds();
    before();
    slide.frame();
    slide.draw();
    return {(bench::threadSeconds() - t0) * 1e3, bench::allocationCount() - a0,
            (slide.uploadSeconds() - u0) * 1e3};
}

double mean(const std::vector<double>& values)
{
    double total = 0;
    for (const double v : values) {
        total += v;
    }
    return values.empty() ? 0 : total / static_cast<double>(values.size());
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The frames of the slides by what happens in them: the tap that opens the list, the end of its
// slide-in (the navigator's completion events), the tap that closes it, its removal, and the
// steady frames between, where the list only moves or stands.
struct SlideFrames {
    enum Kind { OPEN, IN_END, CLOSE, REMOVAL, STEADY, KINDS };

    void add(Kind kind, const FrameCost& cost)
    {
        ms[kind].push_back(cost.ms);
        if (all.empty() || cost.ms > worstMs) {
            worstMs = cost.ms;
            worstKind = kind;
        }
        all.push_back(cost.ms);
        allocations[kind] += cost.allocations;
        allocatingFrames[kind] += cost.allocations > 0 ? 1 : 0;
        uploadMs[kind] += cost.uploadMs;
    }

    std::vector<double> ms[KINDS];
    std::vector<double> all;
    double worstMs = 0;
    Kind worstKind = STEADY;
    long allocations[KINDS] = {};
    int allocatingFrames[KINDS] = {};
    double uploadMs[KINDS] = {};
};

constexpr const char* kKindNames[] = {"opening", "slide-in's end", "closing", "removal", "steady"};

// One slide in, a hold and a slide out, timed frame by frame into `frames` when given.
void slideOnce(Slide& slide, SlideFrames* frames, int& ownPlates)
{
    const auto add = [frames](SlideFrames::Kind kind, const FrameCost& cost) {
        if (frames != nullptr) {
            frames->add(kind, cost);
        }
    };
    add(SlideFrames::OPEN, timedFrame(slide, [&] { slide.openList(); }));
    const int inFrames =
        static_cast<int>(adventure::display::DialogWithTransition::TRANSITION_SECONDS / FRAME) + 2;
    bool in = false;
    for (int i = 0; i < inFrames + HELD_FRAMES; ++i) {
        const auto cost = timedFrame(slide, [] {});
        const bool ended = !in && slide.slidIn();
        in = in || ended;
        add(ended ? SlideFrames::IN_END : SlideFrames::STEADY, cost);
    }
    if (!in) {
        throw std::runtime_error("the list did not slide in");
    }
    ownPlates = std::max(ownPlates, slide.rowsWithOwnPlate());
    add(SlideFrames::CLOSE, timedFrame(slide, [&] { slide.closeList(); }));
    for (int i = 0; i < 60; ++i) {
        const auto cost = timedFrame(slide, [] {});
        if (slide.removed()) {
            add(SlideFrames::REMOVAL, cost);
            return;
        }
        add(SlideFrames::STEADY, cost);
    }
    throw std::runtime_error("the list did not slide out");
}

void BM_LockedChoiceSlide(benchmark::State& state)
{
    Slide slide;
    int ownPlates = 0;
    // A first slide warms the renderer's buffers and the text's glyphs up; it is not counted.
    slideOnce(slide, nullptr, ownPlates);
    SlideFrames frames;
    for (int cycle = 0; cycle < CYCLES; ++cycle) {
        slideOnce(slide, &frames, ownPlates);
    }
    for (auto _ : state) {
        // The slides above are the measurement; the loop's one pass reports them.
        state.SetIterationTime(mean(frames.all) * 1e-3);
    }
    using K = SlideFrames;
    state.counters["frame_ms"] = mean(frames.all);
    state.counters["steady_frame_ms"] = mean(frames.ms[K::STEADY]);
    state.counters["open_frame_ms"] = median(frames.ms[K::OPEN]);
    state.counters["removal_frame_ms"] = median(frames.ms[K::REMOVAL]);
    state.counters["worst_frame_ms"] = frames.worstMs;
    state.counters["steady_allocs"] = static_cast<double>(frames.allocations[K::STEADY]);
    state.counters["steady_upload_ms"] = frames.uploadMs[K::STEADY];
    state.counters["open_upload_ms"] = frames.uploadMs[K::OPEN] / CYCLES;
    state.counters["in_end_allocs"] = static_cast<double>(frames.allocations[K::IN_END]) / CYCLES;
    state.counters["rows_own_plate"] = ownPlates;
    state.counters["target_ms"] = TARGET_MS;
    std::printf(
        "locked list slide: frame %.3f ms, steady %.3f (means); opening %.3f, removal %.3f (medians); "
        "worst %.3f (%s); %d slides; target at most %.2f ms\n",
        mean(frames.all), mean(frames.ms[K::STEADY]), median(frames.ms[K::OPEN]),
        median(frames.ms[K::REMOVAL]), frames.worstMs, kKindNames[frames.worstKind], CYCLES, TARGET_MS);
    std::printf("  steady frames: %ld allocations in %d of %zu, %.3f ms of uploads; a slide-in's end: %ld "
                "allocations; rows on a plate of their own: %d\n",
                frames.allocations[K::STEADY], frames.allocatingFrames[K::STEADY],
                frames.ms[K::STEADY].size(), frames.uploadMs[K::STEADY],
                frames.allocations[K::IN_END] / CYCLES, ownPlates);
}
BENCHMARK(BM_LockedChoiceSlide)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The baseline: the same story's frame, without the list.
void BM_StoryUnderChoiceFrame(benchmark::State& state)
{
    Slide slide;
    bench::timeFrames(
        state, [&] { slide.frame(); }, [&] { slide.draw(); });
}
BENCHMARK(BM_StoryUnderChoiceFrame)->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
