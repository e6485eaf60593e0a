// A jump into another file through the locked choice, on the sample content: "story_main_01_01"
// played up to its select (the boot's home projects in the root layer, the new player's keys),
// then, timed on our own code's CPU clock (the loader threads included, not the software GPU's
// raster), from the tap on the row that goes to the harbour file, through the key question's
// "yes" and the unlock's answer, to the first full frame of that file's first paragraph. Each
// frame steps a whole second, so that waits on the dialogs' animations cost nothing. The baseline
// reads the files the jump opened with the bare readers (target 1.25).

#include "vesk/adventure/Adventure.hpp"
#include "vesk/adventure/display/LoadingDialog.hpp"
#include "vesk/adventure/display/DialogWithTransition.hpp"
#include "vesk/adventure/display/LockedChoiceDialog.hpp"
#include "vesk/adventure/display/UIFrame.hpp"
#include "vesk/common/display/popup/PopUpDialogBase.hpp"
#include "vesk/screenparam/ADVScreenParam.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "vesk/adventure/StoryWorld.hpp"

#include "engine/display/TouchEvent.hpp"
#include "engine/ui/List.hpp"
#include "engine/ui/PopUpManager.hpp"

#include "ui/ScreenLoad.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk;

constexpr const char* kStory = "story_main/story_main_01/story_main_01_01";
constexpr const char* kOtherFile = "story_main_01_01_harbor";
// The row of the select that jumps into the other file, and its character's key.
constexpr int kJumpRow = 1;
constexpr std::int32_t kKeyItem = 1;

// The boot's home projects (the avatar base among them) in the root layer, once, by a loader from
// `makeLoader`, whose services must outlive them.
void loadHomeProjects(bench::LoadStage& rig,
                      const std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()>& makeLoader)
{
    auto loader = makeLoader();
    bool done = false;
    loader->start([&](sspjplayer::SspjLoaderManager&) { done = true; },
                  [](sspjplayer::SspjLoaderManager&, const std::vector<std::string>& failures) {
                      throw std::runtime_error("home projects: " + failures.front());
                  });
    rig.stepUntil([&] { return done; });
    rig.root->addAllProject(loader->result());
}

class FileJump : public bench::LoadCase {
public:
    explicit FileJump(bench::LoadStage& rig) : rig_(rig)
    {
        engine::PopUpManager::install(popUps_);
        loadHomeProjects(rig_, homeLoader_);
    }
    FileJump(const FileJump&) = delete;
    FileJump& operator=(const FileJump&) = delete;
    ~FileJump() override
    {
        popUps_->removeAllPopUps(true);
        engine::PopUpManager::install(nullptr);
    }

    // The story played up to its select, the list slid in.
    void prepare() override
    {
        adventure::Adventure::Services services;
        services.makeLoader = makeLoader_;
        services.channel = channel_;
        services.juggler = &rig_.juggler;
        services.renderer = rig_.renderer.get();
        screen_ = std::make_shared<adventure::Adventure>(std::move(services));
        rig_.show(screen_, keyedParam());
        rig_.stepUntil([&] { return playing(); });
        rig_.stepUntil([&] {
            if (list() != nullptr) {
                return true;
            }
            screen_->uiFrame()->dispatchEventWith(adventure::display::UIFrame::NEXT);
            return false;
        });
        for (int i = 0; i < 3; ++i) {
            rig_.step();
        }
        list()->list()->validate();
        rig_.draw();
    }
    // The tap on the row.
    void begin() override
    {
        const auto* row = list()->list()->rendererForIndex(kJumpRow);
        const auto box = row->boundsIn(nullptr);
        const float x = box.x + box.width / 2;
        const float y = box.y + box.height / 2;
        rig_.stage->touchAt(1, engine::TouchPhase::Began, {x, y});
        rig_.stage->touchAt(1, engine::TouchPhase::Ended, {x, y});
    }
    // The reader's "yes" and the server's answer as they are asked for, then the other file's
    // first paragraph.
    [[nodiscard]] bool ready() override
    {
        if (const auto question = topPopUp()) {
            question->result = common::PopUpDialogBase::RESULT_YES;
            question->dispatchEventWith(common::SspjBasedControl::CLOSED);
        }
        (void)channel_->answer(data::CmdUnlockStorySelection::CMD,
                               std::make_shared<data::CmdUnlockStorySelectionResp>());
        return playing() && screen_->scenarioName() == kOtherFile && !screen_->loadingDialog()->parent() &&
               list() == nullptr;
    }
    void end() override
    {
        rig_.leave(screen_);
        popUps_->removeAllPopUps(true);
        channel_->sent.clear();
    }

private:
    static std::shared_ptr<screenparam::ADVScreenParam> keyedParam()
    {
        auto param =
            std::make_shared<screenparam::ADVScreenParam>(kStory, std::nullopt, std::nullopt, "urn:adv:main");
        for (const std::int32_t charId : {1, 2}) {
            auto key = std::make_shared<data::CmddStoryCharacterKey>();
            key->keyItemName = "鍵";
            key->characterId = charId;
            key->keyItemId = kKeyItem;
            key->num = 1;
            param->keyList.push_back(key);
        }
        param->keyStockDic[kKeyItem] = 2;
        return param;
    }
    [[nodiscard]] bool playing() const { return screen_ && screen_->uiFrame() && screen_->canProceed(); }
    [[nodiscard]] std::shared_ptr<common::PopUpDialogBase> topPopUp() const
    {
        const auto& children = popUps_->root()->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (auto found = std::dynamic_pointer_cast<common::PopUpDialogBase>(*it)) {
                return found;
            }
        }
        return nullptr;
    }
    [[nodiscard]] std::shared_ptr<adventure::display::LockedChoiceDialog> list() const
    {
        for (const auto& child : popUps_->root()->children()) {
            if (const auto wrapper =
                    std::dynamic_pointer_cast<adventure::display::DialogWithTransition>(child)) {
                return std::dynamic_pointer_cast<adventure::display::LockedChoiceDialog>(
                    wrapper->dialogScreen());
            }
        }
        return nullptr;
    }

    bench::LoadStage& rig_;
    std::shared_ptr<engine::PopUpManager> popUps_ =
        std::make_shared<engine::PopUpManager>(rig_.stage, 640, 1136);
    std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()> homeLoader_ =
        homeProjectLoader(rig_.shell);
    std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()> makeLoader_ =
        screenProjectLoader(rig_.shell);
    std::shared_ptr<adventure::testing::HandChannel> channel_ =
        std::make_shared<adventure::testing::HandChannel>();
    std::shared_ptr<adventure::Adventure> screen_;
};

[[maybe_unused]] const bool registered = vesk::bench::registerLoadCase<FileJump>("BM_ChoiceFileJump", 1.25);

} // namespace

BENCHMARK_MAIN();
