// The story menu opened as the footer's story button opens it, on the sample content, on a later
// visit (no tutorial, no pop-ups): our own code's CPU time (the loader threads included, not the
// software GPU's raster) from making the screen to the first full frame of its top view with the
// category marks, against its queue and its four projects read with the bare readers
// (target 1.25).

#include "vesk/Vesk.hpp"
#include "vesk/adventure/Story.hpp"
#include "vesk/adventure/display/StorySelector.hpp"
#include "vesk/common/display/IControlPlayer.hpp"

#include "vesk/adventure/StoryWorld.hpp"

#include "ui/ScreenLoad.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk;

class MenuOpening : public bench::ScreenLoadCase {
public:
    explicit MenuOpening(bench::LoadStage& rig) : ScreenLoadCase(rig)
    {
        for (const char* flag : {adventure::Story::FIRST_STORY_FLAG, adventure::Story::ALL_OPEN_FLAG,
                                 adventure::Story::TUTORIAL_FLAG}) {
            Vesk::completeTutorial(flag);
        }
    }

    void begin() override
    {
        adventure::Story::Services services;
        services.makeLoader = makeLoader_;
        services.channel = channel_;
        services.juggler = &rig_.juggler;
        screen_ = std::make_shared<adventure::Story>(std::move(services));
        rig_.show(screen_);
    }
    [[nodiscard]] bool ready() override
    {
        const auto& selector = screen_->selector();
        if (!selector || selector->category() != adventure::StorySelector::TOP) {
            return false;
        }
        // The server's answer comes once it was asked: the marks go on.
        auto marks = std::make_shared<data::CmdGetStoryCategoryListResp>();
        marks->mainIsNew = true;
        marks->costumeIsNew = true;
        (void)channel_->answer(data::CmdGetStoryCategoryList::CMD, marks);
        return !selector->markedParts().empty() && !selector->animePlayer()->isPlaying();
    }
    void end() override
    {
        rig_.leave(screen_);
        channel_->sent.clear();
    }

private:
    std::shared_ptr<adventure::testing::HandChannel> channel_ =
        std::make_shared<adventure::testing::HandChannel>();
    std::shared_ptr<adventure::Story> screen_;
};

[[maybe_unused]] const bool registered = vesk::bench::registerLoadCase<MenuOpening>("BM_StoryMenuOpen", 1.25);

} // namespace

BENCHMARK_MAIN();
