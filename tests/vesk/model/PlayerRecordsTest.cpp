/*
 * Checks how the model's plain records are built from wire messages or JSON, and what they hold
 * when a part is absent or unusable. Settings and login data go through JSON text, while status,
 * profile, formation and assist records come from data messages. The formation and assist tests
 * use the same kind of costume list but expect different slots, since only the formation applies
 * the take-off rule.
 */
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/model/data/FormationChar.hpp"
#include "vesk/model/data/LoginData.hpp"
#include "vesk/model/data/Profile.hpp"
#include "vesk/model/data/Setting.hpp"
#include "vesk/model/data/UserStatus.hpp"

#include "vesk/model/CostumeFixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vesk::model {
namespace {

using testing::costume;

struct SettingCase {
    // Empty stands for no text at all, which is a different input from an empty string.
    std::optional<std::string> text;
    double bgm, se, voice;
};

TEST(SettingTest, ParseFromJsonKeepsDefaultsForWhatItCannotUse)
{
    // A value of the wrong type keeps its default, and so does 1e999, which does not fit a double.
    // A number outside 0 to 1 is clamped instead: 3 becomes 1 and -1 becomes 0. Members are judged
    // one by one, so a lone seVolume of 0.5 leaves the other two at 0.2 and 0.6.
    const std::vector<SettingCase> cases{
        {std::nullopt, 0.2, 0.2, 0.6},
        {"", 0.2, 0.2, 0.6},
        {R"({"seVolume":0.5})", 0.2, 0.5, 0.6},
        {R"({"bgmVolume":1,"seVolume":0,"voiceVolume":0.25})", 1, 0, 0.25},
        {"not json {", 0.2, 0.2, 0.6},
        {"[0.5]", 0.2, 0.2, 0.6},
        {R"({"bgmVolume":"loud","seVolume":null,"voiceVolume":true})", 0.2, 0.2, 0.6},
        {R"({"bgmVolume":3,"seVolume":-1})", 1, 0, 0.6},
        {R"({"voiceVolume":1e999})", 0.2, 0.2, 0.6},
    };
    for (const auto& c : cases) {
        const auto setting = Setting::parseFromJSON(c.text);
        EXPECT_EQ(std::make_tuple(setting->bgmVolume, setting->seVolume, setting->voiceVolume),
                  std::make_tuple(c.bgm, c.se, c.voice))
            << c.text.value_or("(null)");
    }
    // Round trip: the changed volume must survive toJSON, and an untouched one must come back as
    // its default.
    Setting changed;
    changed.voiceVolume = 0.75;
    const auto back = Setting::parseFromJSON(changed.toJSON());
    EXPECT_EQ(back->voiceVolume, 0.75);
    EXPECT_EQ(back->bgmVolume, 0.2);
}

TEST(LoginDataTest, WrittenAsThreeMembersAndEmptyWithoutAName)
{
    // The 123 milliseconds at the end of the time value must reappear as .123 in the written date.
    const LoginData data(123456, std::string("ユイ"),
                         LoginData::Time(std::chrono::milliseconds(1767225600123)));
    const auto json = nlohmann::json::parse(data.toJSON());
    EXPECT_EQ(json.size(), 3u);
    EXPECT_EQ(json["playerId"], 123456);
    EXPECT_EQ(json["givenName"], "ユイ");
    EXPECT_EQ(json["signUpDate"], "2026-01-01T00:00:00.123Z");
    EXPECT_FALSE(data.isEmpty());
    // A missing name and an empty one both count as empty, whatever the player id is.
    EXPECT_TRUE(LoginData(1, std::nullopt, {}).isEmpty());
    EXPECT_TRUE(LoginData(1, std::string(), {}).isEmpty());
}

TEST(StatusRecordsTest, WireValuesConvertAndWrap)
{
    data::CmddUserStatus wire;
    wire.rank = 12;
    wire.stamina = 40;
    // Unsigned wire values land in signed 32-bit fields and wrap: 0xFFFFFFFF becomes -1 and
    // 0x80000000 becomes the smallest int32.
    wire.golds = 0xFFFFFFFFu;
    wire.jewels = 0x80000000u;
    wire.timeToRecover = 0;
    const auto status = UserStatus::fromCmddUserStatus(wire);
    EXPECT_EQ(std::tie(status->rank, status->stamina, status->golds, status->jewels),
              std::make_tuple(12, 40, -1, std::numeric_limits<std::int32_t>::min()));

    data::CmdGetPlayerInfoResp info;
    info.playerId = 77;
    info.givenName = "ユイ";
    info.expAtNext = 500;
    info.expAtCurrent = 100;
    const auto profile = Profile::fromCmdGetPlayerInfoResp(info);
    EXPECT_EQ(profile->nextRankExp, 500u);
    EXPECT_EQ(profile->expAtCurrent, 100u);
    // The wire message sets no nickname, and the profile turns that into an empty string.
    EXPECT_EQ(profile->nickname, "");
    EXPECT_EQ(profile->givenName, "ユイ");
}

// Two kinds of absence can be built: a wearing record without a costume list, or, with withWearing
// false, no wearing record at all.
std::shared_ptr<data::CmddCharacterDisp>
characterRecord(std::uint32_t id, data::List<data::CmddCostume> costumes, bool withWearing = true)
{
    auto d = std::make_shared<data::CmddCharacterDisp>();
    d->charaterId = id;
    d->level = 5;
    d->hp = 350;
    d->atk = 42;
    d->exp = 900;
    if (withWearing) {
        d->costume = std::make_shared<data::CmddCharacterWearing>();
        d->costume->costumeList = std::move(costumes);
    }
    return d;
}

TEST(FormationCharTest, ListOrderRulesTheSlots)
{
    // The list is applied in order. The costume at position 9 comes first and the one at position
    // 1 after it, which takes the former off: instance 8 ends in the upper slot and the under slot
    // is empty. The empty third entry must be skipped.
    const auto set = costume({.position = 9, .instanceId = 7, .cost = 30});
    const auto up = costume({.position = 1, .instanceId = 8, .cost = 3});
    const auto character = FormationChar::fromCharacterDisp(*characterRecord(4, std::vector{set, up, {}}));
    EXPECT_EQ(std::tie(character->charId, character->level, character->hp, character->attack, character->exp),
              std::make_tuple(4u, 5u, 350u, 42u, 900u));
    ASSERT_TRUE(character->clothes()->up());
    EXPECT_EQ(character->clothes()->up()->instanceId, 8);
    EXPECT_FALSE(character->clothes()->under());

    for (const auto& record : {characterRecord(1, std::nullopt), characterRecord(1, {}, false)}) {
        EXPECT_TRUE(FormationChar::fromCharacterDisp(*record)->clothes()->isEmpty());
    }
    EXPECT_TRUE(FormationChar::fromCharacterDispList(std::nullopt).empty());
    const auto list =
        FormationChar::fromCharacterDispList(std::vector{characterRecord(2, {}), characterRecord(6, {})});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->charId, 6u);

    // Null does not leave the character without clothes; it gets an empty outfit with all eight
    // slots, so clothes() can still be dereferenced.
    character->setClothes(nullptr);
    EXPECT_EQ(character->clothes()->clothesList.size(), 8u);
    EXPECT_TRUE(character->clothes()->isEmpty());
}

TEST(AssistInfoTest, ConvertsAndDropsEffectsOnAssignment)
{
    data::CmddAssist wire;
    wire.playerId = 99;
    wire.level = 7;
    wire.playerRank = 30;
    wire.name = "friend";
    wire.isFriend = true;
    wire.acquiringFriendPt = 10;
    wire.hp = 400;
    wire.atk = 50;
    wire.characterId = 3;
    // Same positions and order as in the formation test, yet here the under slot stays filled by
    // the first costume.
    wire.costumeList = std::vector{costume({.position = 9, .cost = 30, .effects = {1, 2}}),
                                   costume({.position = 1, .instanceId = 2, .effects = {3}})};
    const auto assist = AssistInfo::fromCmddAssist(wire);
    EXPECT_EQ(std::tie(assist->level, assist->rank, assist->friendPoint, assist->hp, assist->attack,
                       assist->charId),
              std::make_tuple(7, 30, 10, 400, 50, 3));
    EXPECT_EQ(assist->message, "");
    EXPECT_TRUE(assist->clothes()->under()) << "assists place their list without the take-off rule";
    EXPECT_EQ(assist->effects(), std::vector<std::string>{"quest_item_ex_up_2"});

    // The effects were already read above and are cached, so emptying a slot directly does not
    // show. Going through setClothes drops the cache.
    assist->clothes()->clothesList[0] = nullptr;
    EXPECT_EQ(assist->effects().size(), 1u) << "direct writes keep the cache";
    assist->setClothes(nullptr);
    EXPECT_EQ(assist->clothes()->clothesList.size(), 8u);
    EXPECT_TRUE(assist->effects().empty());

    // A record without a costume list still gets an outfit, just an empty one.
    data::CmddAssist bare;
    EXPECT_TRUE(AssistInfo::fromCmddAssist(bare)->clothes()->isEmpty());
}

} // namespace
} // namespace vesk::model
