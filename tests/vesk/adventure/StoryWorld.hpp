#pragma once
// The story menu's test world: small STORY, NEW_FLAG and COMMON_PARTS_SSCE projects built in the
// test (a "story" anime with every range label and button part, the chapter pictures, the "new"
// mark and the list button), the hub, and the story screen opened over a root layer that holds
// them, with fake control players. Helpers end ranges, tap parts and rows, and answer pop-ups.

#include "vesk/HubStack.hpp"
#include "vesk/common/display/AssetTestSupport.hpp"
#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/common/display/SmallProject.hpp"

#include "vesk/adventure/Story.hpp"
#include "vesk/adventure/display/MainStoryList.hpp"
#include "vesk/adventure/display/StorySelector.hpp"
#include "vesk/adventure/display/StoryTutorial.hpp"
#include "vesk/common/display/CustomImageLoader.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/list/CommonSelectList.hpp"
#include "vesk/common/display/popup/Confirmation.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/model/ICommandChannel.hpp"

#include "engine/display/text/TextField.hpp"

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace vesk::adventure::testing {

// The labels of the anime "story", in playing order, ten frames apart.
inline const std::vector<std::string>& storyLabels()
{
    static const std::vector<std::string> labels{
        "story_start",         "story_normal",         "story_button_end",
        "character_cos_start", "character_cos_normal", "character_cos_end",
        "card_start",          "card_normal",          "card_end",
        "spstory_start",       "spstory_normal",       "spstory_end",
        "main_start",          "main_normal",          "main_close"};
    return labels;
}

// The button parts of the STORY project and where the fixture draws them.
struct ButtonPlace {
    const char* name;
    float x;
    float y;
};
inline const std::vector<ButtonPlace>& storyButtons()
{
    static const std::vector<ButtonPlace> buttons{
        {"story_main_btn_1", 320, 300}, {"story_SP_btn", 320, 450},   {"story_costume_btn", 320, 600},
        {"story_card_btn", 320, 750},   {"back_btn_1", 60, 1000},     {"back_btn_2", 60, 1000},
        {"back_btn_3", 60, 1000},       {"back_btn_4", 60, 1000},     {"story_ch01_btn", 160, 300},
        {"story_ch02_btn", 480, 300},   {"story_ch03_btn", 160, 500}, {"story_ch04_btn", 480, 500},
        {"story_ch05_btn", 160, 700},   {"story_ch06_btn", 480, 700}, {"story_other_btn", 320, 880}};
    return buttons;
}

inline std::shared_ptr<sspjplayer::Project> buildStoryProject(engine::Renderer& renderer)
{
    using common::testing::partAnimeXml;
    using common::testing::partXml;
    std::string parts = partXml("root", 0, -1);
    std::string animes = partAnimeXml("root", "", 0, 0);
    int index = 1;
    for (const auto& button : storyButtons()) {
        parts += partXml(button.name, index++, 0);
        animes += partAnimeXml(button.name, "btn", button.x - 320, button.y - 568);
    }
    std::string labels;
    int frame = 0;
    for (const auto& label : storyLabels()) {
        labels += "<value><name>" + label + "</name><time>" + std::to_string(frame) + "</time></value>";
        frame += 10;
    }
    std::vector<common::testing::CellRect> cells{{"btn", 0, 0, 200, 60}};
    for (int id = 0; id <= 13; ++id) {
        cells.push_back({"story_main_" + std::to_string(id), 0, 60, 480, 90});
    }
    for (int c = 1; c <= 6; ++c) {
        cells.push_back({"story_main_ch0" + std::to_string(c), 0, 60, 480, 90});
    }
    return common::testing::smallProject(
        renderer, {common::testing::packXml("story", "story", frame, parts, animes, labels, "640 1136")},
        common::testing::cellMapXml(cells), 480, 150,
        [](int, int y) -> std::uint32_t { return y < 60 ? 0xFF3060C0 : 0xFFE08020; });
}

// A project of one cell filling its picture, in one colour.
inline std::shared_ptr<sspjplayer::Project> buildOneCellProject(engine::Renderer& renderer,
                                                                const std::string& cell, int width,
                                                                int height, std::uint32_t color)
{
    return common::testing::smallProject(renderer, {},
                                         common::testing::cellMapXml({{cell, 0, 0, width, height}}), width,
                                         height, [color](int, int) { return color; });
}

// A channel whose replies the test gives by hand, to the oldest waiting request of a number.
class HandChannel final : public vesk::model::ICommandChannel {
public:
    struct Sent {
        int no;
        std::shared_ptr<data::Message> cmd;
        ReplyCallback callback;
        bool answered = false;
    };

    int sendCommand(const data::Message& cmd, int commandNo, ReplyCallback callback, bool, bool) override
    {
        sent.push_back({commandNo, data::decodeMessage(data::encodeMessage(cmd)), std::move(callback)});
        return static_cast<int>(sent.size());
    }
    void fireNetworkErrorEvent(const std::shared_ptr<data::Message>&) override { ++networkErrors; }

    // Answers the oldest unanswered request of that number; false when there is none.
    bool answer(int no, const std::shared_ptr<data::Message>& reply)
    {
        for (auto& request : sent) {
            if (request.no == no && !request.answered) {
                request.answered = true;
                if (request.callback) {
                    request.callback(reply);
                }
                return true;
            }
        }
        return false;
    }
    [[nodiscard]] std::vector<int> numbers() const
    {
        std::vector<int> all;
        for (const auto& request : sent) {
            all.push_back(request.no);
        }
        return all;
    }
    template <class T>
    [[nodiscard]] std::shared_ptr<T> last() const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
            if (auto found = std::dynamic_pointer_cast<T>(it->cmd)) {
                return found;
            }
        }
        return nullptr;
    }

    std::vector<Sent> sent;
    int networkErrors = 0;
};

class StoryWorld : public common::testing::ControlTest {
protected:
    StoryWorld()
    {
        root->addAllProject(
            {{common::Projects::STORY().id, buildStoryProject(*rig.gl.renderer)},
             {common::Projects::NEW_FLAG().id,
              buildOneCellProject(*rig.gl.renderer, "new", 40, 20, 0xFFFF2020)},
             {common::Projects::COMMON_PARTS_SSCE().id,
              buildOneCellProject(*rig.gl.renderer, "common_select_btn", 120, 40, 0xFF808080)},
             {common::Projects::POPUP().id, std::make_shared<sspjplayer::Project>("popup.sspj")}});
        engine::PopUpManager::install(shownPopUps);
        common::CustomImageLoader::installServices(rig.services());
    }
    ~StoryWorld() override
    {
        shownPopUps->removeAllPopUps(true);
        engine::PopUpManager::install(nullptr);
        common::CustomImageLoader::installServices({});
        popUps.removeAllPopUps(true);
        stage->removeChildren(true);
        Vesk::currentStatus.reset();
    }

    void setFlags(std::initializer_list<const char*> flags)
    {
        for (const char* flag : flags) {
            Vesk::completeTutorial(flag);
        }
    }
    void setStamina(std::int32_t stamina)
    {
        Vesk::currentStatus = std::make_shared<vesk::model::UserStatus>(1, stamina, 0, 0, 0);
    }

    // Opens the screen with the hand-over record and loads it to its menu.
    std::shared_ptr<Story> open(std::any param, vesk::model::ICommandChannel* through = nullptr)
    {
        Story::Services services;
        services.channel = std::shared_ptr<vesk::model::ICommandChannel>(
            through != nullptr ? through : &channel, [](vesk::model::ICommandChannel*) {});
        services.juggler = &juggler;
        services.recoverStamina = [this](const std::shared_ptr<common::IAssets>&,
                                         std::function<void()> done) {
            ++recoveries;
            recoveryDone = std::move(done);
        };
        story = std::make_shared<Story>(std::move(services));
        args = std::make_shared<common::ScreenArgs>();
        args->assets = root;
        args->nextScreenParameter = std::move(param);
        story->setScreenArgs(args);
        stage->addChild(story);
        story->validate();
        rig.finish();
        afterLoading();
        return story;
    }
    // The screen's loading gave the sound manager its own layer: the test's sounds go back in,
    // and the selector draws.
    void afterLoading()
    {
        common::SoundManager::instance().addAssets(store);
        if (story->selector()) {
            story->selector()->validate();
        }
    }

    [[nodiscard]] StorySelector& selector() const { return *story->selector(); }
    [[nodiscard]] common::testing::FakeControlPlayer& selectorPlayer() const
    {
        return dynamic_cast<common::testing::FakeControlPlayer&>(*selector().animePlayer());
    }
    // Ends the ranges the selector is playing, one after the other.
    void endRanges()
    {
        for (int i = 0; i < 4 && selectorPlayer().playing; ++i) {
            selectorPlayer().finish();
        }
    }
    void tapPart(const std::string& part) { selectorPlayer().tap(part); }
    // Named stand-ins of the button parts in the fake player's drawing, for the marks.
    void addButtonParts()
    {
        for (const auto& button : storyButtons()) {
            if (std::string(button.name) == "story_ch06_btn") {
                continue; // configured hidden: the player does not build it
            }
            auto part = std::make_shared<engine::DisplayObjectContainer>();
            part->setName(button.name);
            part->setPosition(button.x, button.y);
            std::static_pointer_cast<engine::DisplayObjectContainer>(selectorPlayer().display())
                ->addChild(part);
        }
    }

    // The topmost shown pop-up dialog, its opening played; null when none.
    [[nodiscard]] std::shared_ptr<common::PopUpDialogBase> popUp() const
    {
        for (std::size_t i = stage->numChildren(); i-- > 0;) {
            if (auto dialog = std::dynamic_pointer_cast<common::PopUpDialogBase>(stage->childAt(i))) {
                dialog->validate();
                auto& player = dynamic_cast<common::testing::FakeControlPlayer&>(*dialog->animePlayer());
                if (player.playing) {
                    player.finish();
                }
                return dialog;
            }
        }
        return nullptr;
    }
    // The message of the topmost notice or question, "" when none.
    [[nodiscard]] std::string popUpText() const
    {
        const auto dialog = popUp();
        std::shared_ptr<engine::DisplayObject> content;
        if (auto notice = std::dynamic_pointer_cast<common::OkDialog>(dialog)) {
            content = notice->messageField();
        } else if (auto question = std::dynamic_pointer_cast<common::YesNoDialog>(dialog)) {
            const auto& group = dynamic_cast<engine::DisplayObjectContainer&>(*question->messageGroup());
            content = group.childAt(group.numChildren() - 1);
        }
        const auto field = std::dynamic_pointer_cast<engine::TextField>(content);
        return field ? field->text() : "";
    }
    // Taps the part of the topmost pop-up and plays its closing.
    void answer(const std::string& part)
    {
        const auto dialog = popUp();
        ASSERT_TRUE(dialog) << "no pop-up for " << part;
        auto& player = dynamic_cast<common::testing::FakeControlPlayer&>(*dialog->animePlayer());
        player.tap(part);
        player.finish();
    }
    [[nodiscard]] std::shared_ptr<StoryTutorial> tutorial() const
    {
        for (const auto& child : stage->children()) {
            if (auto shown = std::dynamic_pointer_cast<StoryTutorial>(child)) {
                return shown;
            }
        }
        return nullptr;
    }

    vesk::testing::HubStack hub;
    // The manager the screens find: pop-ups go onto the stage.
    std::shared_ptr<engine::PopUpManager> shownPopUps =
        std::make_shared<engine::PopUpManager>(stage, 640, 1136);
    vesk::testing::AssetTestRig rig;
    std::shared_ptr<common::LayeredAssets> root =
        std::make_shared<common::LayeredAssets>(nullptr, rig.services());
    HandChannel channel;
    std::shared_ptr<Story> story;
    std::shared_ptr<common::ScreenArgs> args;
    int recoveries = 0;
    std::function<void()> recoveryDone;
};

} // namespace vesk::adventure::testing
