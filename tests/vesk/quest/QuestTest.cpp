// What the quest screen asks of the server on entry: the player's status after a win, and the
// party unless it is cached, with the callbacks that wait for the party; a departure whose avatars
// are all cached and whose area the last list lacks.

#include "vesk/quest/Quest.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/common/avatar/ClothedAvatarCache.hpp"
#include "vesk/common/display/AssetTestSupport.hpp"
#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/model/FakeCommandChannel.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"
#include "vesk/sspjplayer/data/Project.hpp"

#include "engine/app/Error.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vesk::quest {
namespace {

using Commands = std::vector<int>;

// Ids run from 1 to the size, all at level 10, so party(5) ends with id 5. The list is an optional
// and must be filled in before the loop; a size of 0 gives a list that is present but empty.
data::CmdGetCharacterListResp party(int size)
{
    data::CmdGetCharacterListResp reply;
    reply.characterList.emplace();
    for (int i = 1; i <= size; ++i) {
        auto character = std::make_shared<data::CmddCharacterDisp>();
        character->charaterId = static_cast<data::Uint>(i);
        character->level = 10;
        reply.characterList->push_back(character);
    }
    return reply;
}

// The formation is static state of Vesk, so it is reset both before and after each test. Otherwise
// a party cached by one test would suppress the request another one expects.
class QuestTest : public common::testing::ControlTest {
protected:
    QuestTest() { Vesk::setCharFormation(std::nullopt); }
    ~QuestTest() override
    {
        stage->removeChildren(true);
        Vesk::setCharFormation(std::nullopt);
    }

    // No loader factory and no client are given, so the fake channel is where requests show up.
    // The arguments must be set before validate, during which the entry requests are sent: they
    // are already recorded on return. Without a jump the next screen's parameter stays unset.
    std::shared_ptr<Quest> open(std::shared_ptr<screenparam::ScreenJumpParam> jump = nullptr)
    {
        auto quest = std::make_shared<Quest>(Quest::Services{nullptr, channel, nullptr, &juggler});
        auto args = std::make_shared<common::ScreenArgs>();
        args->assets = root;
        if (jump) {
            args->nextScreenParameter = jump;
        }
        quest->setScreenArgs(args);
        stage->addChild(quest);
        quest->validate();
        return quest;
    }
    // Keeps the order of sending, so comparing with a list checks the order as well as the
    // numbers.
    [[nodiscard]] Commands sent() const
    {
        Commands numbers;
        for (const auto& request : channel->sent) {
            numbers.push_back(request.commandNo);
        }
        return numbers;
    }

    std::shared_ptr<model::testing::FakeCommandChannel> channel =
        std::make_shared<model::testing::FakeCommandChannel>();
    // Its loads stay pending: the screen stays in its loading state.
    vesk::testing::AssetTestRig rig;
    std::shared_ptr<common::LayeredAssets> root =
        std::make_shared<common::LayeredAssets>(nullptr, rig.services());
};

TEST_F(QuestTest, EntrySendsThePlayerInfoAfterAWinOnlyAndThePartyOnlyWhenNotCached)
{
    constexpr int PARTY = data::CmdGetCharacterList::CMD;
    constexpr int INFO = data::CmdGetPlayerInfo::CMD;
    // The jump and the previous screen are separate columns because a jump can come without one:
    // the retire case jumps with no previous screen and the footer does not jump at all. Neither
    // asks for the player info. Where both requests are due, the party goes first.
    const struct {
        const char* name;
        std::optional<std::string> prevScreen;
        bool jump;
        bool cached;
        Commands sent;
    } cases[] = {
        {"a win", "win", true, false, {PARTY, INFO}},
        {"a win, party cached", "win", true, true, {INFO}},
        {"the board's retire", std::nullopt, true, false, {PARTY}},
        {"another screen", "hexMap", true, true, {}},
        {"the footer", std::nullopt, false, true, {}},
    };
    for (const auto& c : cases) {
        channel->sent.clear();
        // Set before the screen opens, since the cache is consulted on entry. An empty list still
        // counts as cached; only the absence of a list makes the screen ask.
        Vesk::setCharFormation(c.cached ? std::optional(model::FormationChar::List{}) : std::nullopt);
        const auto jump = c.jump ? std::make_shared<screenparam::ScreenJumpParam>(
                                       screenparam::ScreenJumpParam::buildForQuestArea(3, c.prevScreen))
                                 : nullptr;
        const auto quest = open(jump);
        EXPECT_EQ(sent(), c.sent) << c.name;
        // Where the player info is expected it is the last entry, so the last request is the one
        // whose flag is checked.
        if (!c.sent.empty() && c.sent.back() == INFO) {
            EXPECT_TRUE(channel->sent.back().noWait) << c.name;
        }
        // The stage is shared by the cases, so this screen must go before the next one is added.
        stage->removeChildren(true);
    }
}

// A waiter that arrives while the entry request is on its way joins it: one request, no call yet.
// The reply fills the cache and then calls it once. A waiter that comes later is called before
// whenFormationReady returns, taking the count from 1 to 2 without another request.
TEST_F(QuestTest, ThePartyReplyIsStoredAndCallsBackWhatWaitedForIt)
{
    const auto quest = open();
    ASSERT_EQ(sent(), Commands{data::CmdGetCharacterList::CMD});
    int calls = 0;
    quest->whenFormationReady([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(channel->sent.size(), 1u) << "a request on its way is not sent again";

    channel->reply(std::make_shared<data::CmdGetCharacterListResp>(party(5)));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(Vesk::charFormation());
    ASSERT_EQ(Vesk::charFormation()->size(), 5u);
    EXPECT_EQ(Vesk::charFormation()->back()->charId, 5u);

    quest->whenFormationReady([&] { ++calls; });
    EXPECT_EQ(calls, 2) << "a cached party calls back at once";
    EXPECT_EQ(channel->sent.size(), 1u);
}

// The fake records a request even when it answers -1, so the failed one stays in the list and the
// repeat makes two. The repeat is set off by the waiter, not by the failure itself.
TEST_F(QuestTest, APartyRequestThatCouldNotBeSentIsSentAgainAwaitedByTheFirstWaiter)
{
    channel->nextResult = -1;
    const auto quest = open();
    ASSERT_EQ(sent(), Commands{data::CmdGetCharacterList::CMD});
    // Reset before the waiter is added, so that the repeated request succeeds and its reply can be
    // awaited.
    channel->nextResult = 0;
    int calls = 0;
    quest->whenFormationReady([&] { ++calls; });
    ASSERT_EQ(sent(), (Commands{data::CmdGetCharacterList::CMD, data::CmdGetCharacterList::CMD}));
    EXPECT_FALSE(channel->sent.back().noWait);
    EXPECT_EQ(calls, 0);
    channel->reply(std::make_shared<data::CmdGetCharacterListResp>(party(5)));
    EXPECT_EQ(calls, 1);
}

// The formation is put in place by hand after the screen opened, so the party request sent on
// entry stays unanswered.
TEST_F(QuestTest, ADepartureWithEveryAvatarCachedBuildsNoneAndRefusesAnAreaMissingFromTheList)
{
    const auto quest = open();
    Vesk::setCharFormation(model::FormationChar::fromCharacterDispList(party(5).characterList));
    auto& cache = common::ClothedAvatarCache::instance();
    // Keys 1 to 5 are the character ids of the party. The assist has a slot of its own, so its
    // character id 6 needs no entry under 6.
    for (const int key : {1, 2, 3, 4, 5, common::ClothedAvatarCache::ASSIST_KEY}) {
        cache.updateProject(key, std::make_shared<sspjplayer::Project>("avatar.sspj"));
    }
    DepartureData departure;
    // The screen has received no area list, so area 9 cannot be found.
    departure.areaId = 9;
    departure.assist = std::make_shared<model::AssistInfo>();
    departure.assist->charId = 6;
    departure.mission = MissionData(101, "Q", true, false, 1, 3, "q_001_01");
    try {
        quest->onQuestDepart(departure);
        ADD_FAILURE() << "no error for an area the list lacks";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "");
    }
    // The refusal must leave nothing half done: no avatar queued, no departure kept, and no
    // parameter for the next screen.
    EXPECT_TRUE(quest->avatarsToBuild().empty());
    EXPECT_FALSE(quest->departure());
    EXPECT_FALSE(quest->screenArgs()->nextScreenParameter.has_value()) << "no record for the board";
    // The cache is one instance for the whole process, so its entries would otherwise be seen by
    // later tests.
    cache.clearAll();
}

} // namespace
} // namespace vesk::quest
