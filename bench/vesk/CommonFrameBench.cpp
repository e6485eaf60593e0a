// The common frame's share of an idle home-like frame: the header's countdown, the ticker, the
// network overlay's fade and two volume ramps on the scheduler, against the 16.7 ms budget of a
// 60 Hz frame (target: at most 5%), with how many of 300 steady frames allocate (target: none, the
// countdown's once-a-second redraw of its text included). And redrawing the header after a status update
// against setting and drawing the same five strings in the same bitmap fonts in bare text fields (target: at
// most 1.5).

#include "ui/AllocationCounter.hpp"
#include "ui/RatioReporter.hpp"
#include "vesk/common/display/CommonUiFixture.hpp"
#include "support/FakeAssets.hpp"

#include "vesk/common/display/CommonUIFrame.hpp"
#include "vesk/common/display/Marquee.hpp"
#include "vesk/common/display/NetworkView.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/utils/SoundEasing.hpp"
#include "vesk/model/data/Profile.hpp"
#include "vesk/model/data/UserStatus.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/sound/AudioBackend.hpp"
#include "engine/sound/SoundChannel.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace vesk;

constexpr double kFrame = 1.0 / 60;
// Nanoseconds in one frame, about 16,666,667. The reporter's times are divided by it directly, so
// they have to be in nanoseconds too.
constexpr double kBudgetNs = 1e9 / 60;

// Plays nothing: volume changes cost what the manager's side costs.
class SilentBackend : public engine::AudioBackend {
public:
    void stopVoice(engine::VoiceId) override {}
    void setVoiceVolume(engine::VoiceId, double) override {}
    // Playback stands at 0 for every voice, however many frames have been stepped.
    [[nodiscard]] std::optional<double> voicePosition(engine::VoiceId) const override { return 0.0; }

protected:
    std::optional<engine::VoiceId> startVoice(std::shared_ptr<const engine::Sound>, double, int,
                                              double) override
    {
        // Each start gets its own id, counting up from 1, so the two ramps in the scene act on
        // different voices.
        return next_++;
    }

private:
    engine::VoiceId next_ = 1;
};

// The frame, ticker and overlay of a home screen at rest, on one stage and one scheduler.
struct IdleScene {
    IdleScene()
    {
        // Fonts and the UI project are put in place before the frame is constructed and
        // initialized from the same assets.
        common::testing::registerHeaderFonts(&renderer);
        assets->addAllProject(
            {{common::Projects::COMMON_UI().id, common::testing::buildCommonUiProject(renderer)}});
        common::CommonUIFrame::Context context;
        context.juggler = &juggler;
        context.renderer = &renderer;
        // These callbacks read the members when they are called, so replacing status and then
        // calling refreshStatus() is enough to show new values; headerRedraw relies on that. They
        // capture this, so the scene must not be copied or moved once it is built.
        context.currentStatus = [this] { return status; };
        context.currentUser = [this] { return user; };
        context.wallClockMilliseconds = [this] { return nowMs; };
        frame = std::make_shared<common::CommonUIFrame>(assets, context);
        stage->addChild(frame);
        frame->initialize();
        frame->refreshStatus();
        frame->marquee()->setTexts(std::make_shared<std::vector<std::string>>(std::vector<std::string>{
            "本日のメンテナンスは終了しました。引き続きお楽しみください。", "New event!"}));
        frame->marquee()->startAnimation();
        overlay =
            std::make_shared<common::NetworkView>(assets, common::NetworkView::Context{&channel, &juggler});
        stage->addChild(overlay);
        overlay->setVisible(false);
        const auto sound = std::make_shared<engine::Sound>("m", std::vector<std::int16_t>(88200, 0));
        // Each ramp gets a voice of its own and is also kept in ramps, so it stays alive as long
        // as the scene does.
        for (int i = 0; i < 2; ++i) {
            auto ramp = std::make_shared<common::SoundEasing>(0.2, 0, 1e9);
            ramp->start(audio->play(sound, 0, 1000), juggler);
            ramps.push_back(ramp);
        }
        restartFade();
    }
    // Reports the count of waiting responses as 0 and then as 1. Sending 1 alone would repeat the
    // previous value when the count already stands there; going through 0 makes every call a fresh
    // change from none to one.
    void restartFade()
    {
        channel.dispatchEventWith(net::WsClient::NUM_WAITING_RESPONSES_CHANGED, false, 0);
        channel.dispatchEventWith(net::WsClient::NUM_WAITING_RESPONSES_CHANGED, false, 1);
    }
    // Moves the scene on by one frame of simulated time without drawing it, so idleFrame times the
    // scheduler's work and no rendering. Sixty steps add 1,000 ms to the wall clock however fast
    // they run, which makes the countdown follow the frames and not real time. The clock moves
    // first, so callbacks run by the juggler already see the new time.
    void step()
    {
        nowMs += kFrame * 1000;
        juggler.advanceTime(kFrame);
    }

    // Members are built in this order and destroyed in reverse. The juggler, renderer and channel
    // are handed out as raw pointers, so they must stay declared above the frame, overlay and
    // ramps that are given them.
    engine::SdlWindow window{{.width = 640, .height = 1136, .headless = true}};
    engine::Renderer renderer;
    engine::Juggler juggler;
    engine::EventDispatcher channel;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(640, 1136);
    std::shared_ptr<testing::FakeAssets> assets =
        std::make_shared<testing::FakeAssets>(std::make_shared<testing::FakeFiles>(), nullptr);
    std::shared_ptr<model::UserStatus> status =
        std::make_shared<model::UserStatus>(12, 35, 1234567, 250, 4.5e6);
    std::shared_ptr<model::Profile> user =
        std::make_shared<model::Profile>(1, "M", "M", "", 0, 0, 0, 0, 0, 0, 50, 0, 150, 200, 100);
    double nowMs = 1.8e12;
    std::shared_ptr<common::CommonUIFrame> frame;
    std::shared_ptr<common::NetworkView> overlay;
    std::shared_ptr<SilentBackend> audio = std::make_shared<SilentBackend>();
    std::vector<std::shared_ptr<common::SoundEasing>> ramps;
};

// One scene serves all the benchmarks and the allocation count. It is built on first use, ahead of
// the timed loop, and changes made by one user remain for the next.
IdleScene& scene()
{
    static IdleScene instance;
    return instance;
}

void idleFrame(benchmark::State& state)
{
    IdleScene& s = scene();
    int frames = 0;
    for (auto _ : state) {
        s.step();
        if (++frames % 150 == 0) { // the overlay fades in again every 2.5 s
            // Dispatching the two events is kept out of the measurement; the fade steps they set
            // off are timed in the frames that follow.
            state.PauseTiming();
            s.restartFade();
            state.ResumeTiming();
        }
    }
}

// Status updates alternate between two statuses, so every redraw changes every text.
void headerRedraw(benchmark::State& state)
{
    IdleScene& s = scene();
    // The ticker, player and overlay have no counterpart in bareTexts, so they are hidden to leave
    // the header as what is drawn. The player and ticker are shown again at the end because the
    // scene is shared.
    s.frame->player()->setVisible(false);
    s.frame->marquee()->setVisible(false);
    s.overlay->setVisible(false);
    // The values match the strings in bareTexts: 750000 ms is 12 min 30 s, shown as "12:30", and
    // 450000 ms is "07:30". The 50 in "35/50" comes from the scene's user profile.
    const auto a = std::make_shared<model::UserStatus>(12, 35, 1234567, 250, 750000);
    const auto b = std::make_shared<model::UserStatus>(13, 36, 7654321, 520, 450000);
    bool flip = false;
    for (auto _ : state) {
        // The assignment inside the condition toggles flip and tests the new value, so the first
        // pass uses a, the second b, and so on.
        s.status = (flip = !flip) ? a : b;
        s.frame->refreshStatus();
        s.renderer.renderStage(*s.stage, 640, 1136);
    }
    s.frame->player()->setVisible(true);
    s.frame->marquee()->setVisible(true);
}

void bareTexts(benchmark::State& state)
{
    IdleScene& s = scene();
    // A separate stage keeps the scene's own objects out of this draw, while the shared renderer
    // supplies the fonts registered for the header.
    auto stage = std::make_shared<engine::Stage>(640, 1136);
    std::vector<std::shared_ptr<engine::TextField>> fields;
    // The order matters: field i receives string i of the lists below, so each font here has to
    // line up with its text.
    for (const char* font : {"powerFont", "powerFont", "numberFont", "numberFont", "timeFont"}) {
        engine::TextFormat format;
        format.font = font;
        format.size = 0;
        fields.push_back(std::make_shared<engine::TextField>(150, 27, "", format));
        fields.back()->setWordWrap(false);
        stage->addChild(fields.back());
    }
    const std::vector<std::string> a = {"12", "35/50", "1,234,567", "250", "12:30"};
    const std::vector<std::string> b = {"13", "36/50", "7,654,321", "520", "07:30"};
    bool flip = false;
    for (auto _ : state) {
        const auto& texts = (flip = !flip) ? a : b;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            fields[i]->setText(texts[i]);
        }
        s.renderer.renderStage(*stage, 640, 1136);
    }
}

BENCHMARK(idleFrame);
BENCHMARK(headerRedraw);
BENCHMARK(bareTexts);

// Of 300 steady frames (5 s), how many allocate at all, and how much in all.
std::pair<int, long> allocatingFrames()
{
    IdleScene& s = scene();
    s.restartFade();
    // Ten uncounted steps, a sixth of a second, let the restarted fade get under way, so
    // allocations made at its start do not count against the steady frames.
    for (int i = 0; i < 10; ++i) {
        s.step();
    }
    // 300 steps are 5 s of simulated time, so the countdown's change of text once a second falls
    // inside the counted frames several times.
    return vesk::bench::allocatingFrames(300, [&s] { s.step(); });
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    vesk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("machine: %s\n", vesk::bench::machineName().c_str());
    // For example, a mean step of 833,333 ns gives 0.05, exactly the target.
    std::printf("ratio idleFrame / 60 Hz frame budget = %.4f (target at most 0.05)\n",
                reporter.time("idleFrame") / kBudgetNs);
    const double bare = reporter.time("bareTexts");
    // The bare time is the divisor, so the ratio is left out unless it is positive.
    if (bare > 0) {
        std::printf("ratio headerRedraw / bareTexts = %.2f (target at most 1.5)\n",
                    reporter.time("headerRedraw") / bare);
    }
    if (!vesk::bench::countsAllocations) {
        std::printf("allocations are not counted in a sanitizer build\n");
        return 0;
    }
    // This runs after the timed benchmarks and on the same scene. If none of them ran, the scene
    // is built inside the call, before counting begins.
    const auto [frames, total] = allocatingFrames();
    std::printf("frames that allocate, of 300 steady frames: %d, %ld allocations (target: none)\n", frames,
                total);
    return 0;
}
