/*
 * Checks the static state of Vesk against a connected HubStack, which exposes the stored texts as
 * a string map and keeps the frames sent to the server. The tests compare three places: what Vesk
 * answers from memory, what has reached the store, and what was sent. Several rules concern the
 * moment these differ, such as a tutorial flag that is set in memory but saved only after a reply.
 * Because the state is static, it outlives a single call and has to be reset together with the
 * stack, which the last test covers.
 */
#include "vesk/Vesk.hpp"

#include "vesk/HubStack.hpp"

#include "vesk/data/Messages.hpp"
#include "vesk/net/ServerEvent.hpp"

#include "engine/app/ArgumentError.hpp"

#include <gtest/gtest.h>

#include <type_traits>

namespace vesk {
namespace {

static_assert(!std::is_default_constructible_v<Vesk>);

using Store = std::map<std::string, std::string>;

class VeskTest : public ::testing::Test {
protected:
    void SetUp() override { stack.connect(); }

    Store& store() { return stack.store->store; }
    // Counts by command number, so frames sent while connecting do not disturb the tests that use
    // it.
    [[nodiscard]] int sentOf(int cmd) const
    {
        int count = 0;
        for (const auto& frame : stack.extension.ws->sent) {
            count += frame.no == cmd ? 1 : 0;
        }
        return count;
    }

    testing::HubStack stack;
};

TEST_F(VeskTest, FlagsUpToTheSeventhAreSavedAtOnceFromTheEighthOnlyByTheEndOfTutorialReply)
{
    EXPECT_FALSE(Vesk::isTutorialCompleted("0thStoryTutorial"));
    EXPECT_FALSE(store().contains("tutorialFlags"));
    const std::vector<std::string> seven = {
        "0thStoryTutorial", "1stStoryTutorial", "2ndStoryTutorial", "story", "quest", "battle", "home"};
    for (const auto& flag : seven) {
        Vesk::completeTutorial(flag);
    }
    Vesk::completeTutorial("home"); // already set: still seven keys, saved again
    EXPECT_EQ(sentOf(data::CmdEndTutorial::CMD), 0);
    // The repeated flag adds no key, so the count stays below eight and nothing is sent.
    EXPECT_EQ(nlohmann::json::parse(store().at("tutorialFlags")).size(), 7u);

    Vesk::completeTutorial("closet");
    ASSERT_EQ(sentOf(data::CmdEndTutorial::CMD), 1);
    EXPECT_TRUE(stack.extension.ws->sent.size() > 0);
    EXPECT_EQ(Vesk::wsClient().numWaitingResponses(), 0) << "sent without waiting";
    EXPECT_TRUE(Vesk::isTutorialCompleted("closet"));
    // The flag already counts as completed in memory, while the store keeps the seven old keys
    // until the server confirms.
    EXPECT_FALSE(nlohmann::json::parse(store().at("tutorialFlags")).contains("closet"));

    // An error reply saves nothing.
    data::CmdErrorStatusMismatch mismatch;
    stack.replyToLast(mismatch);
    EXPECT_FALSE(nlohmann::json::parse(store().at("tutorialFlags")).contains("closet"));

    Vesk::completeTutorial("gacha");
    EXPECT_EQ(sentOf(data::CmdEndTutorial::CMD), 2);
    stack.replyToLast(data::CmdEndTutorialResp{});
    const auto saved = nlohmann::json::parse(store().at("tutorialFlags"));
    // Seven saved flags plus closet and gacha make nine: a good reply saves the whole set held in
    // memory, including the flag whose own request had failed.
    EXPECT_EQ(saved.size(), 9u);
    EXPECT_TRUE(saved.contains("closet") && saved.contains("gacha"));

    Vesk::completeTutorial("shop");
    // The confirmed reply does not end the rule: a tenth flag is again sent first.
    EXPECT_EQ(sentOf(data::CmdEndTutorial::CMD), 3);
}

// The first argument is the character id, by which the detail lookup below finds the second record
// under 4.
model::FormationChar::List twoCharacters()
{
    return {std::make_shared<model::FormationChar>(2, 10, 100, 20, 0),
            std::make_shared<model::FormationChar>(4, 3, 50, 8, 0)};
}

TEST_F(VeskTest, FormationIsCopiedOnSetAndOnGet)
{
    EXPECT_FALSE(Vesk::charFormation());
    auto list = twoCharacters();
    Vesk::setCharFormation(list);
    // Shortens only the caller's list; Vesk must still answer with two records.
    list.pop_back();
    auto first = Vesk::charFormation();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 2u);
    first->clear();
    EXPECT_EQ(Vesk::charFormation()->size(), 2u);
    EXPECT_EQ(Vesk::charFormation()->front(), list.front()) << "the records themselves are shared";
    Vesk::setCharFormation(std::nullopt);
    EXPECT_FALSE(Vesk::charFormation());
}

TEST_F(VeskTest, CharacterDetailComesFromTheCacheOrFromOneRequest)
{
    const auto list = twoCharacters();
    Vesk::setCharFormation(list);
    const auto before = stack.sentCount();
    std::vector<std::shared_ptr<model::FormationChar>> got;
    Vesk::getCharacterDetail(4, [&got](auto entry) { got.push_back(std::move(entry)); });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], list[1]);
    // The callback has run before getCharacterDetail returned, and no request was sent for the
    // cached id.
    EXPECT_EQ(stack.sentCount(), before);

    // Id 5 is in neither record, so the callback waits for the server's reply.
    Vesk::getCharacterDetail(5, [&got](auto entry) { got.push_back(std::move(entry)); });
    ASSERT_EQ(stack.sentCount(), before + 1);
    const auto request = std::dynamic_pointer_cast<data::CmdGetCharacterDetail>(stack.lastSent());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->characterId, 5u);
    data::CmdGetCharacterDetailResp reply;
    reply.info = std::make_shared<data::CmddCharacterDisp>();
    reply.info->charaterId = 5;
    reply.info->level = 7;
    stack.replyToLast(reply);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1]->charId, 5u);
    EXPECT_EQ(got[1]->level, 7u);
    EXPECT_EQ(Vesk::charFormation()->size(), 2u) << "not added to the cache";
}

TEST_F(VeskTest, SettingDefaultsAndATransferOfOneVolume)
{
    EXPECT_DOUBLE_EQ(Vesk::setting()->bgmVolume, 0.2);
    EXPECT_DOUBLE_EQ(Vesk::setting()->seVolume, 0.2);
    EXPECT_DOUBLE_EQ(Vesk::setting()->voiceVolume, 0.6);
    // Fills the store behind Vesk's back with keys that a transfer has to remove.
    store() = {{"resVersion", "12"}, {"purchase", "{}"}, {"appVersion", "1.0.0"}};

    Vesk::setTransferableDefaults(R"({"setting":{"bgmVolume":1}})");
    // The three earlier keys are gone and the setting is stored just as given, without the
    // defaults filled in.
    EXPECT_EQ(store(), (Store{{"setting", R"({"bgmVolume":1})"}}));
    EXPECT_DOUBLE_EQ(Vesk::setting()->bgmVolume, 1);
    // Volumes missing from the stored text are filled in on reading: 0.2 here and 0.6 for the
    // voice.
    EXPECT_DOUBLE_EQ(Vesk::setting()->seVolume, 0.2);
    EXPECT_DOUBLE_EQ(Vesk::setting()->voiceVolume, 0.6);
}

// One transfer: the text handed in, the store expected afterwards, and whether the text is refused
// with an ArgumentError.
struct TransferCase {
    std::string text;
    Store expected;
    bool throws;
};

class VeskTransferTest : public VeskTest, public ::testing::WithParamInterface<TransferCase> {};

const Store kStored = {{"setting", R"({"bgmVolume":0.5,"seVolume":0.5,"voiceVolume":0.5})"},
                       {"tutorialFlags", R"({"home":true})"},
                       {"resVersion", "4"}};

TEST_P(VeskTransferTest, TheStoreAfterATransfer)
{
    store() = kStored;
    Vesk::setLoginData(std::make_shared<model::LoginData>(7, "A", model::LoginData::Time{}));
    // Assigning login data also writes it to the store. Erasing the key leaves it in memory only,
    // so the store equals kStored again and the memory can be checked separately.
    store().erase("loginData");
    const auto& c = GetParam();
    if (c.throws) {
        EXPECT_THROW(Vesk::setTransferableDefaults(c.text), engine::ArgumentError);
        EXPECT_TRUE(Vesk::loginData()) << "memory untouched";
        EXPECT_TRUE(Vesk::isTutorialCompleted("home"));
    } else {
        Vesk::setTransferableDefaults(c.text);
        // Holds even for the text that brings its own loginData: that goes to the store, not into
        // memory.
        EXPECT_FALSE(Vesk::loginData());
    }
    // For a refused text this is kStored, so a bad entry must be found before anything is written.
    EXPECT_EQ(store(), c.expected);
}

// Accepted texts replace the store: unknown keys such as other are dropped, and an empty object
// clears it. Refused are text that is no JSON, an array at the top, and a setting or tutorialFlags
// that is not an object.
INSTANTIATE_TEST_SUITE_P(
    Texts, VeskTransferTest,
    ::testing::Values(TransferCase{"", kStored, false},
                      TransferCase{
                          R"({"loginData":{"playerId":3},"tutorialFlags":{"story":true},"other":5})",
                          {{"loginData", R"({"playerId":3})"}, {"tutorialFlags", R"({"story":true})"}},
                          false},
                      TransferCase{"{}", {}, false}, TransferCase{"not json", kStored, true},
                      TransferCase{"[1,2]", kStored, true},
                      TransferCase{R"({"setting":"loud"})", kStored, true},
                      TransferCase{R"({"tutorialFlags":[true]})", kStored, true}));

TEST_F(VeskTest, TransferableTextCarriesWhatIsStored)
{
    EXPECT_EQ(Vesk::transferableDefaults(), "{}");
    store() = {{"tutorialFlags", R"({"home":true})"}, {"setting", "broken"}, {"loginData", "{}"}};
    // The setting is left out because its text does not parse, and loginData is left out although
    // it does.
    EXPECT_EQ(Vesk::transferableDefaults(), R"({"tutorialFlags":{"home":true}})");
}

TEST_F(VeskTest, StoredTextThatIsNoJsonCountsAsAbsentAndIsOverwritten)
{
    store()["tutorialFlags"] = "{broken";
    EXPECT_FALSE(Vesk::isTutorialCompleted("home"));
    EXPECT_FALSE(stack.logged.empty());
    Vesk::completeTutorial("home");
    // The flags start again from an empty object, so only the new one is written.
    EXPECT_EQ(store().at("tutorialFlags"), R"({"home":true})");
}

TEST_F(VeskTest, LoginDataIsWrittenOnEveryAssignmentAndNeverReadBack)
{
    store()["loginData"] = R"({"playerId":9,"givenName":"B"})";
    // A stored record does not count as logged in; only an assignment in this run does.
    EXPECT_FALSE(Vesk::loginData());
    Vesk::setLoginData(std::make_shared<model::LoginData>(12, "Hana", model::LoginData::Time{}));
    EXPECT_EQ(nlohmann::json::parse(store().at("loginData"))["playerId"], 12);
    Vesk::setConfigCache(net::ConfigCache::empty());
    EXPECT_TRUE(store().contains("configCache"));
}

TEST_F(VeskTest, DefaultHandlersApplyPushedPlayerInfoAndStatus)
{
    int updates = 0;
    const auto handle = Vesk::serverEvent().addEventListener(net::ServerEvent::USER_STATUS_UPDATED,
                                                             [&](auto&) { ++updates; });
    data::CmdGetPlayerInfoResp info;
    info.playerId = 42;
    info.userStatus = std::make_shared<data::CmddUserStatus>();
    info.userStatus->stamina = 30;
    // Neither this message nor the next answers a request made by the test; the handlers that Vesk
    // installs must pick them up.
    stack.reply(900, info);
    ASSERT_TRUE(Vesk::currentUser);
    EXPECT_EQ(Vesk::currentUser->playerId, 42);
    EXPECT_EQ(Vesk::currentStatus->stamina, 30);

    data::CmdGetUserStatusResp status;
    status.userStatus = std::make_shared<data::CmddUserStatus>();
    status.userStatus->stamina = 12;
    stack.reply(901, status);
    EXPECT_EQ(Vesk::currentStatus->stamina, 12);
    // One update for each message: the status nested in the player info counts like one sent
    // alone.
    EXPECT_EQ(updates, 2);
}

TEST(VeskLifecycleTest, ResetForgetsTheRunAndTheWiring)
{
    {
        // Lives in its own block, so that its end resets Vesk before the checks below.
        testing::HubStack stack;
        Vesk::isInitialDataLoaded = true;
        Vesk::leaderCharId = 3;
        EXPECT_EQ(Vesk::appVersion(), "1.0.0");
    }
    EXPECT_FALSE(Vesk::isInstalled());
    EXPECT_FALSE(Vesk::isInitialDataLoaded);
    EXPECT_EQ(Vesk::leaderCharId, -1);
    // After the reset there is no client to hand out, and asking for one throws rather than
    // returning something empty.
    EXPECT_THROW((void)Vesk::wsClient(), engine::Error);
}

} // namespace
} // namespace vesk
