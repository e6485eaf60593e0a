#pragma once
// The quest screen's load cases: the screen made as the navigator makes it on a footer tap, with a
// cached party of five and a channel that answers nothing, up to its opened top menu; and the
// party button's tap on that menu, up to the formation view with its five walkers.

#include "ui/ScreenLoad.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/model/FakeCommandChannel.hpp"
#include "vesk/model/data/FormationChar.hpp"
#include "vesk/common/avatar/ClothedAvatarCache.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/quest/display/Formation.hpp"
#include "vesk/quest/display/QuestTopMenu.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vesk::bench {

// Characters 1 to 5, each in the sample game data's costume of hers (an upper and a lower half).
inline model::FormationChar::List partyOfFive()
{
    std::vector<std::shared_ptr<data::CmddCharacterDisp>> list;
    for (data::Uint id = 1; id <= 5; ++id) {
        const std::string prefix = "c0" + std::to_string(id);
        auto costume = std::make_shared<data::CmddCostume>();
        costume->characterId = id;
        costume->costumeId = id * 1000 + 1;
        costume->position = 9;
        costume->imgFileName1 = prefix + "_up_001";
        costume->imgFileName2 = prefix + "_under_001";
        costume->isWorn = true;
        auto wearing = std::make_shared<data::CmddCharacterWearing>();
        wearing->characterId = id;
        wearing->costumeList.emplace();
        wearing->costumeList->push_back(costume);
        auto character = std::make_shared<data::CmddCharacterDisp>();
        character->charaterId = id;
        character->level = 10;
        character->costume = wearing;
        list.push_back(character);
    }
    return model::FormationChar::fromCharacterDispList(list);
}

// From the screen's making to its top menu's first full frame.
class QuestOpening : public ScreenLoadCase {
public:
    explicit QuestOpening(LoadStage& rig) : ScreenLoadCase(rig) {}

    void begin() override
    {
        Vesk::setCharFormation(partyOfFive());
        screen_ = std::make_shared<quest::Quest>(
            quest::Quest::Services{makeLoader_, channel_, nullptr, &rig_.juggler, rig_.renderer.get()});
        rig_.show(screen_);
    }
    [[nodiscard]] bool ready() override { return screen_->topMenu() && screen_->topMenu()->opened(); }
    void end() override
    {
        rig_.leave(screen_);
        Vesk::setCharFormation(std::nullopt);
    }

protected:
    std::shared_ptr<model::testing::FakeCommandChannel> channel_ =
        std::make_shared<model::testing::FakeCommandChannel>();
    std::shared_ptr<quest::Quest> screen_;
};

// From the party button's tap on an opened top menu to the first full frame with five walkers,
// with the avatar cache emptied before each tap.
class FormationOpening : public QuestOpening {
public:
    using QuestOpening::QuestOpening;

    void prepare() override
    {
        QuestOpening::begin();
        rig_.stepUntil([this] { return QuestOpening::ready(); });
        rig_.draw();
        common::ClothedAvatarCache::instance().clearAll();
    }
    void begin() override { screen_->topMenu()->dispatchEventWith(quest::QuestTopMenu::FORMATION); }
    [[nodiscard]] bool ready() override
    {
        const auto& view = screen_->formation();
        return view && std::all_of(view->walkers().begin(), view->walkers().end(),
                                   [](const auto& walker) { return walker != nullptr; });
    }
    void end() override
    {
        QuestOpening::end();
        common::ClothedAvatarCache::instance().clearAll();
    }
};

} // namespace vesk::bench
