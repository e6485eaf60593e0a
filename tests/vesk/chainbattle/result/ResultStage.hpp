/*
 * Walks a result screen through its whole life under test control. SetUp points the process-wide
 * services at members of the fixture, open builds a screen over a record and puts it on the stage,
 * answerUntilStart feeds it the replies it waits for, and untilCounted moves time past the
 * count-up. After that the test reads the panel back as text through digitsOf and shownRank, or
 * looks at the sounds, commands and pop-ups collected on the way. Nothing advances by itself: the
 * juggler and the stage move only through frames.
 */
#pragma once
// A headless stage for the result screens: the test battle bundle with the two panels, a root layer
// with the pop-up project, the four result sounds in a temporary resource tree, the pop-up layer, a
// recording sound backend, a fake channel whose reply bundles the test answers, and a clock that
// moves only when the test steps it.

#include "vesk/chainbattle/result/ResultLose.hpp"
#include "vesk/chainbattle/result/ResultWin.hpp"
#include "vesk/common/display/AnimeControlPlayer.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/common/display/popup/PopUpDialogBase.hpp"
#include "vesk/common/timeline/KeptTimelineBundle.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/model/data/ChainBattleParam.hpp"
#include "vesk/model/data/ChainBattleScore.hpp"
#include "vesk/model/data/QuestScore.hpp"
#include "vesk/net/CommandResponseBundle.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/display/Juggler.hpp"
#include "engine/display/Stage.hpp"
#include "engine/sound/RecordingBackend.hpp"
#include "engine/sound/Sound.hpp"
#include "engine/timeline/MovieClip.hpp"
#include "engine/ui/PopUpManager.hpp"

#include "support/ScreenProbes.hpp"
#include "support/ChainBattleBundle.hpp"
#include "support/ChainBattleData.hpp"
#include "support/DisplayTreeDump.hpp"
#include "support/PlainProject.hpp"
#include "support/SspjResources.hpp"
#include "support/TempDirectory.hpp"
#include "vesk/common/display/AssetTestSupport.hpp"
#include "vesk/model/FakeCommandChannel.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vesk::chainbattle::testing {

namespace fs = std::filesystem;

// The test bundle with "ResultWin" and "ResultLose": the eleven counters in a column, and the rank
// container with its three rank clips and a gauge of the 40-unit block.
inline std::string resultBundleDescription()
{
    using namespace vesk::testing::battlebundle;
    // The base description is extended, not replaced. The counters below link to "Gold9" and
    // "Box2", which are not added here and so have to come from the base.
    auto description = Json::parse(vesk::testing::battlebundle::description());
    auto& clips = description["timelines"]["chain_battle"]["clips"];
    // "Rank1" gets the places for one digit and "Rank3" those for three, so a rank can be shown by
    // the clip of its own width.
    for (int digits = 1; digits <= 3; ++digits) {
        clips["Rank" + std::to_string(digits)] = clip(1, places(digits));
    }
    clips["RankContainer"] =
        clip(1, {nested("rank_mc1", "Rank1"), nested("rank_mc2", "Rank2"), nested("rank_mc3", "Rank3"),
                 image("rank_gauge_mc", "block", 100, 200)});
    // The first name of each pair is the instance name under which digitsOf looks a counter up;
    // the second is the clip it is built from.
    const std::pair<const char*, const char*> counters[] = {
        {"gold_mc", "Gold9"},         {"total_gold_mc", "Gold9"}, {"friend_mc", "Gold9"},
        {"total_friend_mc", "Gold9"}, {"exp_mc", "Gold9"},        {"current_exp_mc", "Gold9"},
        {"next_exp_mc", "Gold9"},     {"c_box_mc", "Box2"},       {"r_box_mc", "Box2"},
        {"hr_box_mc", "Box2"},        {"sr_box_mc", "Box2"}};
    Json children = Json::array();
    // Each counter sits 40 below the one before: "gold_mc" at y = 100, and "sr_box_mc", ten steps
    // later, at 100 + 10 * 40 = 500. The rank container stands beside the column at x = 360.
    double y = 100;
    for (const auto& [name, linkage] : counters) {
        children.push_back(nested(name, linkage, 40, y));
        y += 40;
    }
    children.push_back(nested("rank_container_mc", "RankContainer", 360, 100));
    clips["ResultWin"] = clip(8, children, inLoopOut());
    // Copied once "ResultWin" is complete, so both panels have the same children and the reading
    // helpers work on either screen.
    clips["ResultLose"] = clips["ResultWin"];
    return description.dump();
}

// Fixture for the win and the lose screen alike. The static services installed in SetUp hold
// pointers to the juggler and the renderer, which die with the fixture, so whatever SetUp installs
// has to be withdrawn again in TearDown.
class ResultStage : public ::testing::Test {
protected:
    static constexpr std::uint32_t AREA = 3;

    void SetUp() override
    {
        // The directories come first, since the resource directory is set up from them and the
        // sound files below are written into it.
        utils::AssetUtil::setDirectories(
            {.storage = dir / "storage", .application = dir / "app", .packageOverride = dir / "pkg"});
        utils::AssetUtil::initNativeResDir();
        // The five letters written are no real audio. That is enough because decodeSound in
        // services() never looks at the bytes, but the files have to exist to be read.
        for (const auto& sound : ResultWin::SOUNDS) {
            vesk::testing::writeBytes(fs::path(utils::AssetUtil::resDir()) / sound.file, "sound");
        }
        common::SspjBasedControl::installServices(
            {&juggler, common::AnimeControlPlayer::factory({&juggler, rig.gl.renderer.get()}), {}, {}});
        engine::PopUpManager::install(popUps);
        // The manager is one instance for the whole process, so sounds left by an earlier test are
        // dropped before this fixture's backend and juggler go in.
        auto& sound = common::SoundManager::instance();
        sound.removeAllAssets();
        sound.setBackend(audio);
        sound.setJuggler(&juggler);
        root = std::make_shared<common::LayeredAssets>(nullptr, services());
        // Registered under the id of Projects::POPUP, as the pop-ups are built from a project
        // looked up by that id.
        const auto loaded = vesk::testing::loadPlainProjects(
            juggler, *rig.gl.renderer, {{"vesk/popup/popup.ssae", common::Projects::POPUP().id}});
        for (const auto& [id, project] : loaded) {
            root->addProject(id, project);
        }
    }
    void TearDown() override
    {
        // The screen goes first, while the pop-up manager, sound backend and control services it
        // may still use are in place. After closeScreen the pointer is null and this step is
        // skipped.
        if (screen) {
            screen->removeFromParent();
            screen->dispose();
        }
        popUps->removeAllPopUps(true);
        engine::PopUpManager::install(nullptr);
        auto& sound = common::SoundManager::instance();
        sound.removeAllAssets();
        sound.setBackend(nullptr);
        sound.setJuggler(nullptr);
        common::SspjBasedControl::installServices({});
    }

    // The rig's services, with each sound named after its file.
    [[nodiscard]] common::AssetServices services()
    {
        // Starts from the rig's services and replaces only the sound decoder. Each decoded sound
        // is four silent samples that carry their name, which is what takePlays reports.
        auto s = rig.services();
        s.decodeSound = [](std::span<const std::uint8_t>, const std::string& name) {
            return std::make_shared<engine::Sound>(name, std::vector<std::int16_t>(4));
        };
        return s;
    }

    // A finished quest of area 3 with the bundle kept from its battles, a treasure, boxes and an
    // assist who is not a friend.
    [[nodiscard]] std::shared_ptr<screenparam::HexMapScreenParam> record(int phase = 2)
    {
        auto score = std::make_shared<model::QuestScore>(0, 3, 2, 1, 0);
        auto tallies = std::make_shared<model::ChainBattleScore>();
        tallies->countDefeat(1);
        tallies->countDefeat(32);
        tallies->recordChain(2, 7, 3);
        auto assist = std::make_shared<model::AssistInfo>();
        assist->name = "リナ";
        assist->playerId = 4242;
        assist->charId = 3;
        // The phase is the caller's choice; the rest is fixed. The score, tallies and assist are
        // handed over as shared pointers, and the battle data must come with a treasure because it
        // is dereferenced next.
        auto result = std::make_shared<screenparam::HexMapScreenParam>(phase, "run-7", AREA, "q_001_01", "bg",
                                                                       1, 0, 0, vesk::testing::battleData(),
                                                                       score, tallies, assist);
        // Sums to expect after the count-up: gold 5000 + 1500 = 6500 and friend points 40 + 10 =
        // 50.
        auto& treasure = *result->battleData->treasure;
        treasure.rankBefore = 4;
        treasure.expBefore = 120;
        treasure.goldBefore = 5000;
        treasure.friendPointBefore = 40;
        treasure.acquiredExp = 200;
        treasure.acquiredGold = 1500;
        treasure.acquiredFriendPoint = 10;
        // Each total is the one before plus the entry's own next, as in 200 + 150 = 350. The
        // experience goes from 120 to 120 + 200 = 320, which passes the total of 200 and stops
        // short of 350, so exactly one boundary is crossed.
        treasure.expTable = expTable({{0, 100}, {100, 200}, {150, 350}, {200, 550}});
        kept = std::make_shared<model::ChainBattleParam>();
        kept->timelineBundle = std::make_shared<common::KeptTimelineBundle>(files.bundle());
        // Only counts the call, so a test can check whether and how often the battle sounds were
        // released. It captures the fixture, which therefore has to outlive any use of the
        // parameter.
        kept->releaseSound = [this](const utils::IAssetManager&) { ++soundReleases; };
        kept->soundAssets = std::make_shared<common::LayeredAssets>(nullptr, services());
        result->chainBattleParam = kept;
        return result;
    }
    // Entries of (next, total) from the rank before on.
    static data::List<data::CmddChainBattleExpTable> expTable(const std::vector<std::pair<int, int>>& rows)
    {
        std::vector<std::shared_ptr<data::CmddChainBattleExpTable>> table;
        for (const auto& [next, total] : rows) {
            auto entry = std::make_shared<data::CmddChainBattleExpTable>();
            entry->next = next;
            entry->total = total;
            table.push_back(entry);
        }
        return table;
    }
    static std::shared_ptr<data::CmddChainBattleReward> reward(const std::string& name, std::int32_t rarity,
                                                               std::uint32_t category)
    {
        auto entry = std::make_shared<data::CmddChainBattleReward>();
        entry->name = name;
        entry->rarity = rarity;
        entry->itemCategory = category;
        entry->itemId = 11;
        entry->num = 2;
        entry->imgFileName = "item_11";
        entry->thumbnail = "card_11";
        return entry;
    }

    template <class Screen>
    std::shared_ptr<Screen> open(std::shared_ptr<screenparam::HexMapScreenParam> hexRecord)
    {
        // Kept before hexRecord is moved into the arguments below, so the test can still inspect
        // the record the screen works on. Opening takes no former screen off the stage, so
        // closeScreen belongs between two calls.
        shown = hexRecord;
        args->assets = root;
        args->nextScreenParameter = std::move(hexRecord);
        AbstractResult::Services s;
        s.channel = channel;
        s.collectResponses = [this](std::shared_ptr<net::CommandResponseBundle> bundle) {
            bundles.push_back(std::move(bundle));
        };
        s.juggler = &juggler;
        s.renderer = rig.gl.renderer.get();
        std::shared_ptr<Screen> made;
        // Only ResultWin takes the second argument, a callback for the refreshed player and
        // character list. The choice is made at compile time because the other constructor would
        // not accept it.
        if constexpr (std::is_same_v<Screen, ResultWin>) {
            made = std::make_shared<ResultWin>(
                s, [this](const std::shared_ptr<data::CmdGetPlayerInfoResp>& player,
                          const std::shared_ptr<data::CmdGetCharacterListResp>& list) {
                    refreshed.emplace_back(player, list);
                });
        } else {
            made = std::make_shared<Screen>(s);
        }
        made->setScreenArgs(args);
        screen = made;
        // Index 0 puts the screen beneath whatever the stage already holds, so pop-ups stay above
        // it.
        stage->addChildAt(made, 0);
        made->validate();
        return made;
    }

    // Answers the end of the quest, loads the sounds and answers the refresh with both replies.
    void answerUntilStart(
        const std::shared_ptr<data::CmdEndQuestResp>& reply = std::make_shared<data::CmdEndQuestResp>())
    {
        // The order matters: the reply to the end of the quest comes first, then the pending loads
        // finish, and one frame lets the scheduler act on them. Only then can a refresh bundle
        // have arrived in bundles.
        channel->reply(reply);
        rig.finish();
        frames(1);
        // A screen that asked for no refresh leaves bundles empty, and the two replies are
        // skipped.
        if (!bundles.empty()) {
            const auto& bundle = bundles.back();
            // Replies are matched by sequence number: the first in the array belongs to the player
            // info, the second to the character list. Swapping the indices would answer each
            // request with the other's number.
            bundle->receive(data::CmdGetPlayerInfoResp::CMD, bundle->seqNoArray()[0],
                            std::make_shared<data::CmdGetPlayerInfoResp>());
            bundle->receive(data::CmdGetCharacterListResp::CMD, bundle->seqNoArray()[1],
                            std::make_shared<data::CmdGetCharacterListResp>());
        }
        // The bundle's requests wait for no callback of their own.
        std::erase_if(channel->callbacks, [](const auto& callback) { return !callback; });
    }
    // Takes the screen off the stage and disposes it; what it still waited for is dropped.
    void closeScreen()
    {
        screen->removeFromParent();
        screen->dispose();
        // Cleared so that TearDown does not remove and dispose the same screen a second time.
        screen.reset();
        channel->callbacks.clear();
    }
    // Moves the clock on by whole frames of 1/30 s: the scheduler, then the stage's clips.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The scheduler runs before the clips, so whatever a delayed call starts on the stage
            // already advances within the same frame.
            juggler.advanceTime(1.0 / 30);
            stage->advanceTime(1.0 / 30);
        }
    }
    // Rounds to the nearest whole frame: 0.25 s is 7.5 frames and becomes 8. Without the added
    // half, a product just under a whole number would lose a frame in the cast.
    void seconds(double time) { frames(static_cast<int>(time * 30 + 0.5)); }
    // Through the delay and the opening until the count-up has ended.
    void untilCounted()
    {
        // Six frames between the delay and the count are left for the opening. The two at the end
        // carry the clock past the last moment of the count, which summed steps of 1/30 s need not
        // hit exactly.
        seconds(AbstractResult::START_DELAY);
        frames(6);
        seconds(AbstractResult::COUNT_SECONDS);
        frames(2);
    }
    void tap()
    {
        // Both phases use the same touch id and the same point, so they form one touch that never
        // moved. No time passes between them.
        stage->touchAt(1, engine::TouchPhase::Began, {320, 600});
        stage->touchAt(1, engine::TouchPhase::Ended, {320, 600});
    }

    // The digits of a counter, highest place first, hidden places as "-".
    [[nodiscard]] std::string digitsOf(const std::string& counter) const
    {
        const auto clip = screen->panel()->childClip(counter);
        return placesOf(*clip);
    }
    [[nodiscard]] static std::string placesOf(const engine::MovieClip& clip)
    {
        // Walks from place 9 down to 1 and skips places the clip does not have, so the length of
        // the text tells how many it has. For a visible digit the first six characters of its
        // frame name are cut off, leaving the part after them.
        std::string text;
        for (int place = 9; place >= 1; --place) {
            if (const auto digit = clip.childClip("digit" + std::to_string(place) + "_mc")) {
                text += digit->visible() ? vesk::testing::frameOf(*digit).substr(6) : "-";
            }
        }
        return text;
    }
    // The rank as its one visible clip shows it.
    [[nodiscard]] std::string shownRank() const
    {
        const auto container = screen->panel()->childClip("rank_container_mc");
        // Text of all visible clips is strung together, so two clips shown by mistake give a
        // longer text and none gives an empty one; either fails a comparison with the expected
        // rank.
        std::string text;
        for (const char* name : {"rank_mc1", "rank_mc2", "rank_mc3"}) {
            const auto clip = container->childClip(name);
            if (clip->visible()) {
                text += placesOf(*clip);
            }
        }
        return text;
    }
    // The sounds started since the last call, by name.
    std::vector<std::string> takePlays() { return vesk::testing::takePlayedSounds(*audio); }
    [[nodiscard]] std::vector<int> sentCommands() const
    {
        return vesk::testing::sentCommandNumbers(*channel);
    }
    // The topmost pop-up of that kind, or null.
    template <class T>
    [[nodiscard]] std::shared_ptr<T> topPopUp() const
    {
        return vesk::testing::topPopUpOf<T>(*popUps);
    }
    // Answers the topmost dialog as its button would.
    void answer(int result)
    {
        const auto dialog = topPopUp<common::PopUpDialogBase>();
        // A failed assertion leaves only this helper, not the calling test, but it keeps the null
        // dialog from being used.
        ASSERT_TRUE(dialog);
        // Set before the event goes out, so a listener that reads the result while handling CLOSED
        // finds the answer.
        dialog->result = result;
        dialog->dispatchEventWith(common::SspjBasedControl::CLOSED);
    }

    // Declaration order counts from here on: files needs the renderer of rig, and popUps needs
    // stage, so each is declared after what it is built from.
    vesk::testing::TempDirectory dir{"result"};
    vesk::testing::AssetTestRig rig;
    vesk::testing::ChainBattleBundle files{*rig.gl.renderer, resultBundleDescription()};
    engine::Juggler juggler;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    std::shared_ptr<engine::PopUpManager> popUps = std::make_shared<engine::PopUpManager>(stage, 640, 1136);
    std::shared_ptr<engine::RecordingBackend> audio = std::make_shared<engine::RecordingBackend>();
    std::shared_ptr<vesk::model::testing::FakeCommandChannel> channel =
        std::make_shared<vesk::model::testing::FakeCommandChannel>();
    std::vector<std::shared_ptr<net::CommandResponseBundle>> bundles;
    // One entry per call of ResultWin's refresh callback; it stays empty for other screens.
    std::vector<std::pair<std::shared_ptr<data::CmdGetPlayerInfoResp>,
                          std::shared_ptr<data::CmdGetCharacterListResp>>>
        refreshed;
    std::shared_ptr<common::LayeredAssets> root;
    std::shared_ptr<common::ScreenArgs> args = std::make_shared<common::ScreenArgs>();
    // The same object as the record's chainBattleParam, held here so a test can look at it even
    // after the screen has let go of it.
    std::shared_ptr<model::ChainBattleParam> kept;
    std::shared_ptr<screenparam::HexMapScreenParam> shown;
    std::shared_ptr<AbstractResult> screen;
    int soundReleases = 0;
};

} // namespace vesk::chainbattle::testing
