// The JSON mapping: fixtures to golden AMF3 bytes and back, the JSON forms of each type word, and
// refusals that name the JSON path.

#include "content/amfjson/AmfJsonCommand.hpp"
#include "content/amfjson/Base64.hpp"
#include "content/amfjson/IsoDate.hpp"
#include "content/amfjson/JsonMapping.hpp"
#include "content/amfjson/JsonMappingError.hpp"

#include "vesk/data/MessageCodec.hpp"
#include "vesk/data/Messages.hpp"

#include "data/AmfBuilders.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vesk::content {
namespace {

using data::test::typedObject;
using data::test::Value;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which then shows up as a failed comparison or parse in the test.
std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path)
{
    const std::string text = readText(path);
    return {text.begin(), text.end()};
}

// This file, the golden AMF file and the values built in the first test describe the same message,
// so a change to one needs the same change in the other two.
const std::filesystem::path PLAYER_JSON =
    std::filesystem::path(VESK_SOURCE_DIR) / "content/devserver/player_info.json";
const std::filesystem::path PLAYER_AMF =
    std::filesystem::path(VESK_FIXTURES) / "amf/CmdGetPlayerInfoResp.amf";

// Ties three forms of one message together: the object built by hand, the golden bytes and the
// JSON file.
TEST(JsonMappingTest, PlayerInfoFixtureGivesItsGoldenBytesAndBack)
{
    // AMF3 writes integers and doubles under different markers, so the kind of literal matters:
    // timeToRecover and playerId are doubles here although their values are whole.
    const Value status = typedObject("vesk.data.CmddUserStatus", {{"jewels", Value{150}},
                                                                  {"stamina", Value{42}},
                                                                  {"timeToRecover", Value{1080000.0}},
                                                                  {"rank", Value{14}},
                                                                  {"golds", Value{38200}}});
    const Value info =
        typedObject("vesk.data.CmdGetPlayerInfoResp", {{"expAtNext", Value{1200}},
                                                       {"maxStamina", Value{60}},
                                                       {"maxStills", Value{300}},
                                                       {"numCards", Value{12}},
                                                       {"numCostumes", Value{41}},
                                                       {"numStills", Value{18}},
                                                       {"givenName", Value{"ひな"}},
                                                       {"friendPoint", Value{2350}},
                                                       {"maxCostumes", Value{200}},
                                                       {"userStatus", status},
                                                       {"playerId", Value{100001.0}},
                                                       {"nickname", Value{"ひなた"}},
                                                       {"exp", Value{1010}},
                                                       {"expAtCurrent", Value{900}},
                                                       {"numFriends", Value{7}},
                                                       {"message", Value{"よろしくお願いします！"}}});
    const auto golden = readBytes(PLAYER_AMF);
    // Checking the golden against the hand-built object first tells a stale golden file apart from
    // an error in the mapping below.
    EXPECT_EQ(golden, data::test::bytesOf(info));
    const Json json = Json::parse(readText(PLAYER_JSON));
    EXPECT_EQ(jsonToAmf(json), golden);
    EXPECT_EQ(amfToJson(golden), json);
}

TEST(JsonMappingTest, CommandsConvertFilesBothWays)
{
    const auto dir = std::filesystem::temp_directory_path() / "vesk-amfjson-test";
    std::filesystem::create_directories(dir);
    const std::string amf = (dir / "player.amf").string();
    const std::string back = (dir / "player.json").string();
    const std::string in = PLAYER_JSON.string();
    std::ostringstream errors;
    // The vectors hold bare pointers, so `in`, `amf` and `back` are named strings that outlive the
    // calls; the result of a temporary string() would dangle.
    std::vector<char*> toAmf{const_cast<char*>("json2amf"), const_cast<char*>(in.c_str()),
                             const_cast<char*>(amf.c_str())};
    EXPECT_EQ(runAmfJsonCommand(toAmf, errors), 0) << errors.str();
    EXPECT_EQ(readBytes(amf), readBytes(PLAYER_AMF));
    std::vector<char*> toJson{const_cast<char*>("amf2json"), const_cast<char*>(amf.c_str()),
                              const_cast<char*>(back.c_str())};
    EXPECT_EQ(runAmfJsonCommand(toJson, errors), 0) << errors.str();
    // Both sides are parsed before they are compared, so layout and whitespace do not matter.
    EXPECT_EQ(Json::parse(readText(back)), Json::parse(readText(PLAYER_JSON)));
    std::vector<char*> other{const_cast<char*>("pack")};
    // An unknown command word gives no value at all, which a caller can tell apart from the exit
    // code 0 of a command that ran.
    EXPECT_EQ(runAmfJsonCommand(other, errors), std::nullopt);
    std::filesystem::remove_all(dir);
}

// The comparison is with the fixture itself, so a fixture has to be written just as amfToJson()
// writes it: a form that is accepted but written differently on the way back would fail here.
TEST(JsonMappingTest, DevserverFixturesRoundTrip)
{
    for (const char* name : {"player_info.json", "character_list.json", "marquee_list.json"}) {
        const Json json =
            Json::parse(readText(std::filesystem::path(VESK_SOURCE_DIR) / "content/devserver" / name));
        EXPECT_EQ(amfToJson(jsonToAmf(json)), json) << name;
    }
}

TEST(JsonMappingTest, TypeWordsHaveTheirJsonForms)
{
    // Only the date and the name are set; the members left unset show below how missing values are
    // written.
    data::CmddReceiveItem item;
    item.distributionDate = engine::amf::Date{1767225600123.0};
    item.itemName = "ケーキ";
    data::CmdSetDeviceToken token;
    // The 24 bits of FB FF 00 split into 62, 63, 60 and 0, which is "+/8A". That covers both
    // symbols of the standard alphabet; the URL-safe one would give "-_8A".
    token.deviceToken = std::vector<std::uint8_t>{0xFB, 0xFF, 0x00};
    data::CmdGetReceiveBoxResp box;
    box.receiveItemList =
        std::vector<std::shared_ptr<data::CmddReceiveItem>>{std::make_shared<data::CmddReceiveItem>(item)};

    const Json boxJson = messageToJson(box);
    const Json& first = boxJson["receiveItemList"][0];
    EXPECT_EQ(first["distributionDate"], "2026-01-01T00:00:00.123Z");
    // An unset receiveBoxId is NaN, which JSON cannot express, so it is written as null, while the
    // unset date and text are left out.
    EXPECT_TRUE(first["receiveBoxId"].is_null());
    EXPECT_FALSE(first.contains("expireDate"));
    EXPECT_FALSE(first.contains("description"));
    // The element type is known from receiveItemList, so "$class" is not repeated inside it.
    EXPECT_FALSE(first.contains("$class"));
    EXPECT_EQ(messageToJson(token)["deviceToken"], "+/8A");

    const auto back = std::dynamic_pointer_cast<data::CmdGetReceiveBoxResp>(messageFromJson(boxJson));
    ASSERT_TRUE(back && back->receiveItemList);
    EXPECT_EQ((*back->receiveItemList)[0]->distributionDate->ms, 1767225600123.0);
    // The null has to come back as NaN; isnan() is needed because NaN does not compare equal even
    // to itself.
    EXPECT_TRUE(std::isnan((*back->receiveItemList)[0]->receiveBoxId));

    // An empty list and an absent one must stay distinct: "[]" gives a list with no elements, a
    // missing member gives no list.
    const auto empty = std::dynamic_pointer_cast<data::CmdGetAreaListResp>(
        messageFromJson(Json::parse(R"({"$class": "CmdGetAreaListResp", "areaList": []})")));
    ASSERT_TRUE(empty && empty->areaList);
    EXPECT_TRUE(empty->areaList->empty());
    const auto absent = std::dynamic_pointer_cast<data::CmdGetAreaListResp>(
        messageFromJson(Json::parse(R"({"$class": "CmdGetAreaListResp"})")));
    ASSERT_TRUE(absent);
    EXPECT_FALSE(absent->areaList);
}

// Gives the message of the refusal, or "accepted" when the text maps, so an unexpected success
// fails the comparison and shows why. Other exceptions, such as one for bad JSON, pass through and
// fail the test.
std::string refusal(const char* text)
{
    try {
        (void)messageFromJson(Json::parse(text));
    } catch (const JsonMappingError& error) {
        return error.what();
    }
    return "accepted";
}

// In the paths "$" is the root, ".name" a member and "[i]" a list element counted from 0, so
// areaList[1] is the second area.
TEST(JsonMappingTest, RefusalsNameTheirJsonPath)
{
    EXPECT_EQ(refusal(R"({"$class": "CmdNothing"})"), "$.$class: unknown class \"CmdNothing\"");
    EXPECT_EQ(refusal(R"({"status": 0})"), "$: missing \"$class\"");
    // The class named is that of the nested object, found from the member userStatus, as the JSON
    // gives no "$class" there.
    EXPECT_EQ(refusal(R"({"$class": "CmdGetPlayerInfoResp", "userStatus": {"gems": 1}})"),
              "$.userStatus.gems: unknown member of CmddUserStatus");
    EXPECT_EQ(refusal(R"({"$class": "CmdGetAreaListResp", "areaList": [{"areaId": 1}, {"areaId": -1}]})"),
              "$.areaList[1].areaId: number out of range");
    // Text is not converted to a number, even when it holds digits.
    EXPECT_EQ(refusal(R"({"$class": "CmdGameStart", "platform": "1"})"), "$.platform: expected a uint");
    EXPECT_EQ(refusal(R"({"$class": "CmdGetTransferCodeResp", "expirationDate": "tomorrow"})"),
              "$.expirationDate: expected an ISO 8601 UTC date such as 2026-01-31T09:00:00.000Z");
    // "abc" has three characters, but padded Base64 comes in groups of four.
    EXPECT_EQ(refusal(R"({"$class": "CmdSetDeviceToken", "deviceToken": "abc"})"),
              "$.deviceToken: expected Base64 text");
    // In AMF3 an empty name ends a list of named members, so such a member could not be encoded.
    // The path stops at the object that holds it.
    EXPECT_EQ(refusal(R"({"$class": "CmdEndQuest", "enemyMap": {"101": 2, "": 1}})"),
              "$.enemyMap: a member with an empty name");
    // The same rule holds deep inside free-form values: the path runs through the map key "a" and
    // the list index to the object at fault.
    EXPECT_EQ(refusal(R"({"$class": "CmdStartQuestResp",
                          "battleData": {"party": {"characterList": [{"voiceMap": {"a": [{"": 1}]}}]}}})"),
              "$.battleData.party.characterList[0].voiceMap.a[0]: a member with an empty name");
}

TEST(JsonMappingTest, DatesAndBase64)
{
    EXPECT_EQ(isoDateFromMs(0), "1970-01-01T00:00:00.000Z");
    // Milliseconds may be left out. The time is one second before 2024-03-01, or 1709251200 - 1
    // seconds, and checks the leap day that 2023 below does not have.
    EXPECT_EQ(msFromIsoDate("2024-02-29T23:59:59Z"), 1709251199000.0);
    EXPECT_EQ(msFromIsoDate("2023-02-29T00:00:00Z"), std::nullopt);
    // Only the "Z" form is taken; an offset is refused, not converted.
    EXPECT_EQ(msFromIsoDate("2024-01-01T00:00:00+09:00"), std::nullopt);
    EXPECT_EQ(toBase64(std::vector<std::uint8_t>{'a'}), "YQ==");
    EXPECT_EQ(fromBase64("YWI="), (std::vector<std::uint8_t>{'a', 'b'}));
    // The length of four is right, but '=' may stand only at the end.
    EXPECT_EQ(fromBase64("Y=Q="), std::nullopt);
}

} // namespace
} // namespace vesk::content
