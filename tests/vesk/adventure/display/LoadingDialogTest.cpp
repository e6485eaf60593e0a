/*
 * Drives the loading dialog through its three phases without real asset loading. Phase one follows
 * a scenario loader fed by a scripted file loader, phase two an asset queue, and phase three an
 * animation loader that answers through its own handlers. The harness supplies the stage and the
 * juggler, and each COMPLETE event leaves its phase number in a shared list. Time moves only when
 * a test advances the juggler.
 */
#include "vesk/adventure/display/LoadingDialog.hpp"

#include "vesk/adventure/scenario/ScenarioUrlLoader.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "engine/ui/Label.hpp"

#include "support/FakeAssets.hpp"
#include "vesk/common/display/AssetTestSupport.hpp"
#include "vesk/loading/LoadingTestSupport.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace vesk::adventure {
namespace {

class AdvLoadingDialogTest : public vesk::testing::LoadingHarness {
protected:
    // Puts a new dialog on the stage and records its completions. The single handle is replaced on
    // each call, so it belongs to the dialog made last.
    std::shared_ptr<LoadingDialog> dialog(bool detail = false)
    {
        auto made = std::make_shared<LoadingDialog>(loadBundle());
        made->setIsDetailMode(detail);
        stage->addChild(made);
        completes = made->addEventListener(LoadingDialog::COMPLETE, [this](engine::Event& event) {
            phases.push_back(std::any_cast<int>(event.data()));
        });
        return made;
    }

    vesk::testing::FakeAssets assets{std::make_shared<vesk::testing::FakeFiles>(), nullptr};
    engine::ListenerHandle completes;
    std::vector<int> phases;
};

TEST_F(AdvLoadingDialogTest, PhaseOneCompletesOnceTheScenarioLoaderReportsOne)
{
    const auto path = dir / "story.xml";
    std::ofstream(path) << "<scenario/>";
    vesk::testing::ScriptedFileLoader files;
    scenario::ScenarioUrlLoader loader(path.string(), files, juggler);
    const auto made = dialog();
    made->startLoadingPhase1(loader);
    EXPECT_EQ(made->phase(), 1);
    // Progress needs both halves of the loop: delivering the file and then advancing the juggler
    // by a frame. The limit of ten frames keeps a broken load from hanging the test.
    for (int frame = 0; frame < 10 && phases.empty(); ++frame) {
        std::vector<std::string> errors;
        while (files.deliverOne(errors)) {
        }
        juggler.advanceTime(1.0 / 60);
    }
    EXPECT_EQ(phases, std::vector<int>{1});
    ASSERT_TRUE(loader.result());
    EXPECT_FALSE(made->label()) << "no detail mode: only the backdrop";
}

TEST_F(AdvLoadingDialogTest, AnEmptyQueueCompletesPhaseTwoBeforeTheCallReturnsAndMayDisposeTheDialog)
{
    auto made = dialog();
    made->startLoadingPhase2(assets);
    // No frame has been advanced, so the event must have come from inside the call.
    EXPECT_EQ(phases, std::vector<int>{2});

    const auto disposing = dialog();
    // The handler disposes the dialog while its own event is being dispatched, and the call still
    // has to return normally with the phase recorded once.
    const auto handle = disposing->addEventListener(
        LoadingDialog::COMPLETE, [&](engine::Event&) { disposing->removeFromParent(true); });
    phases.clear();
    disposing->startLoadingPhase2(assets);
    EXPECT_EQ(phases, std::vector<int>{2});
    EXPECT_TRUE(disposing->disposed());
    made->startLoadingPhase2(assets);
}

TEST_F(AdvLoadingDialogTest, PhaseThreeEndsOnlyThroughTheLoadersHandlers)
{
    auto context = std::make_shared<sspjplayer::LoaderContext>();
    context->juggler = &juggler;
    context->log = [](const std::string&) {};
    sspjplayer::SspjLoaderManager loader(context);
    const auto made = dialog();
    int done = 0;
    made->startLoadingPhase3(
        loader, [&](sspjplayer::SspjLoaderManager&) { ++done; },
        [&](sspjplayer::SspjLoaderManager&, const std::vector<std::string>&) { ADD_FAILURE(); });
    // Runs all ten frames even after the handler was called, so a second call would show in the
    // count.
    for (int frame = 0; frame < 10; ++frame) {
        juggler.advanceTime(1.0 / 60);
    }
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(phases.empty());
}

TEST_F(AdvLoadingDialogTest, DetailModeShowsThePhaseOfThree)
{
    const auto made = dialog(true);
    // The label is not there straight after construction, so the test steps until it appears.
    stepUntil([&] { return made->label() != nullptr; });
    ASSERT_TRUE(made->label());
    made->startLoadingPhase2(assets);
    EXPECT_EQ(made->label()->text(), "Now loading... 2/3");
}

} // namespace
} // namespace vesk::adventure
