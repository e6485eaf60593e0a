// Typed goldens of the schema codec: byte-exact writes under the class alias, reads back into the
// class, the marker rules of the type words, references, and refusals.

#include "vesk/data/MessageCodec.hpp"
#include "vesk/data/Messages.hpp"

#include "data/AmfBuilders.hpp"

#include "engine/amf/DecodeError.hpp"
#include "engine/amf/Reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vesk::data {
namespace {

using engine::amf::DecodeError;
using engine::amf::Null;
using test::anonymousObject;
using test::bytesOf;
using test::recordVector;
using test::typedObject;
using test::Value;
using Bytes = std::vector<std::uint8_t>;

// Appends the characters without a length or terminator, so head must end with the AMF3 length
// byte, length * 2 + 1 for these short strings. For "uiid" that is 4 * 2 + 1 = 9.
Bytes ascii(std::initializer_list<std::uint8_t> head, std::string_view text)
{
    Bytes bytes(head);
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// Joins pieces in the order given, so a golden can be laid out one field per line.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const auto& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

// Decodes through the general entry point and then checks the dynamic type, so the alias in the
// bytes decides the class. On a mismatch it records a failure and returns null, which is why
// callers assert the result before using it.
template <class T>
std::shared_ptr<const T> decodeAs(const Bytes& bytes)
{
    auto message = decodeMessage(bytes);
    auto typed = std::dynamic_pointer_cast<const T>(message);
    EXPECT_NE(typed, nullptr) << "decoded as " << (message ? message->className() : "nothing");
    return typed;
}

// 36 characters long, which gives the length byte 36 * 2 + 1 = 0x49 in the golden.
const std::string UID = "0123ABCD-0000-4000-8000-00000000000F";

TEST(MessageCodecTest, GameStartIsWrittenUnderItsAlias)
{
    CmdGameStart start;
    start.platform = 1;
    start.uiid = UID;
    // Object 0x0A; traits 0x23 = 2 sealed names << 4 | 0b011; class name of 22 bytes (0x2D);
    // names "platform" (0x11) and "uiid" (0x09); platform as integer 1; uiid a 36-byte string (0x49).
    const Bytes expected = concat({ascii({0x0A, 0x23, 0x2D}, "vesk.data.CmdGameStart"),
                                   ascii({0x11}, "platform"),
                                   ascii({0x09}, "uiid"),
                                   {0x04, 0x01},
                                   ascii({0x06, 0x49}, UID)});
    // The whole body is compared, so this pins the order of the members as well as their values.
    EXPECT_EQ(encodeMessage(start), expected);
    const auto back = decodeAs<CmdGameStart>(expected);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->platform, 1u);
    EXPECT_EQ(back->uiid, UID);
}

TEST(MessageCodecTest, GameStartReplyReadsBackAsItsClass)
{
    // Traits 0x33 = 3 names; alias of 26 bytes (0x35); status 0; playerId the double 12345.0
    // (0x40C81C8000000000); name "Aoi" (0x07).
    const Bytes bytes = concat({ascii({0x0A, 0x33, 0x35}, "vesk.data.CmdGameStartResp"),
                                ascii({0x0D}, "status"),
                                ascii({0x11}, "playerId"),
                                ascii({0x09}, "name"),
                                {0x04, 0x00, 0x05, 0x40, 0xC8, 0x1C, 0x80, 0, 0, 0, 0},
                                ascii({0x06, 0x07}, "Aoi")});
    const auto reply = decodeAs<CmdGameStartResp>(bytes);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 0u);
    EXPECT_EQ(reply->playerId, 12345.0);
    EXPECT_EQ(reply->name, "Aoi");
    EXPECT_EQ(reply->cmd(), 10001);
    // playerId is a Number and keeps its double marker although 12345 is whole and would fit an
    // integer. Writing it in the shorter form would break this comparison.
    EXPECT_EQ(encodeMessage(*reply), bytes);
}

// The literal types matter, because these values also serve as expected output: timeToRecover is
// given as a double since the codec writes that member as one, while the others are integers.
Value userStatusValue()
{
    return typedObject("vesk.data.CmddUserStatus", {{"jewels", Value{120}},
                                                    {"stamina", Value{35}},
                                                    {"timeToRecover", Value{90000.0}},
                                                    {"rank", Value{12}},
                                                    {"golds", Value{5400}}});
}

TEST(MessageCodecTest, PlayerInfoWithNestedStatus)
{
    // The list follows the member order of the class. Reordering it would still decode, as members
    // are found by name, but the re-encoded bytes at the end would no longer match.
    const Value expected = typedObject("vesk.data.CmdGetPlayerInfoResp", {{"expAtNext", Value{300}},
                                                                          {"maxStamina", Value{60}},
                                                                          {"maxStills", Value{200}},
                                                                          {"numCards", Value{14}},
                                                                          {"numCostumes", Value{33}},
                                                                          {"numStills", Value{9}},
                                                                          {"givenName", Value{"Mio"}},
                                                                          {"friendPoint", Value{1500}},
                                                                          {"maxCostumes", Value{100}},
                                                                          {"userStatus", userStatusValue()},
                                                                          {"playerId", Value{100042.0}},
                                                                          {"nickname", Value{"mio"}},
                                                                          {"exp", Value{250}},
                                                                          {"expAtCurrent", Value{200}},
                                                                          {"numFriends", Value{4}},
                                                                          {"message", Value{Null{}}}});
    const Bytes bytes = bytesOf(expected);
    const auto info = decodeAs<CmdGetPlayerInfoResp>(bytes);
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->userStatus);
    EXPECT_EQ(info->userStatus->golds, 5400u);
    EXPECT_EQ(info->userStatus->timeToRecover, 90000.0);
    EXPECT_EQ(info->givenName, "Mio");
    // A null on the wire leaves the string unset, which is different from an empty string.
    EXPECT_FALSE(info->message.has_value());
    // Encoding again checks the nested record, the null and the number forms together.
    EXPECT_EQ(encodeMessage(*info), bytes);
}

// Both directions are checked against one golden. The same keys recur in two of the maps, so the
// bytes match only if the codec treats repeated strings as the generic writer does.
TEST(MessageCodecTest, EndQuestWithItsThreeMaps)
{
    CmdEndQuest end;
    end.questStatus = 1;
    end.processId = "p-7";
    // The map is a sequence of pairs with text keys, and the entries are written in the order they
    // stand here.
    end.enemyMap = ObjectMap<Int>{{"101", 2}, {"205", 1}};
    end.chainMap = ObjectMap<Int>{{"1", 5}, {"2", 0}, {"3", 4}, {"4", 0}, {"5", 3}, {"6", 0}};
    end.comboMap = ObjectMap<Int>{{"1", 2}, {"2", 0}, {"3", 1}, {"4", 0}, {"5", 1}, {"6", 0}};
    // processId stands between the maps here although the test sets it earlier: the wire order
    // comes from the class, not from the order of assignment.
    const Value expected = typedObject("vesk.data.CmdEndQuest",
                                       {{"questStatus", Value{1}},
                                        {"enemyMap", anonymousObject({{"101", Value{2}}, {"205", Value{1}}})},
                                        {"chainMap", anonymousObject({{"1", Value{5}},
                                                                      {"2", Value{0}},
                                                                      {"3", Value{4}},
                                                                      {"4", Value{0}},
                                                                      {"5", Value{3}},
                                                                      {"6", Value{0}}})},
                                        {"processId", Value{"p-7"}},
                                        {"comboMap", anonymousObject({{"1", Value{2}},
                                                                      {"2", Value{0}},
                                                                      {"3", Value{1}},
                                                                      {"4", Value{0}},
                                                                      {"5", Value{1}},
                                                                      {"6", Value{0}}})}});
    const Bytes bytes = bytesOf(expected);
    EXPECT_EQ(encodeMessage(end), bytes);
    const auto back = decodeAs<CmdEndQuest>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->enemyMap, end.enemyMap);
    EXPECT_EQ(back->chainMap, end.chainMap);
    EXPECT_EQ(back->comboMap, end.comboMap);
}

// link takes a whole Value, so a caller can pass either a string or a null.
Value banner(const std::string& image, const Value& link)
{
    return typedObject("vesk.data.CmddBanner",
                       {{"imgFileName", Value{image}}, {"link", link}, {"linkImgFileName", Value{Null{}}}});
}

TEST(MessageCodecTest, BannerMapKeysDecimalPositions)
{
    // Positions 2 to 5 are left out on purpose. The keys are text, so the map must come back with
    // two entries and not as a list padded up to six.
    const Bytes bytes =
        bytesOf(typedObject("vesk.data.CmdGetBannerResp",
                            {{"bannerMap", anonymousObject({{"1", banner("b_001", Value{"urn:shop:gacha"})},
                                                            {"6", banner("b_006", Value{Null{}})}})}}));
    const auto reply = decodeAs<CmdGetBannerResp>(bytes);
    ASSERT_TRUE(reply);
    ASSERT_TRUE(reply->bannerMap);
    ASSERT_EQ(reply->bannerMap->size(), 2u);
    // Entries are reached by position, not by key: index 1 holds key "6".
    EXPECT_EQ((*reply->bannerMap)[0].first, "1");
    EXPECT_EQ((*reply->bannerMap)[0].second->link, "urn:shop:gacha");
    EXPECT_EQ((*reply->bannerMap)[1].first, "6");
    // A null link reads as unset.
    EXPECT_FALSE((*reply->bannerMap)[1].second->link);
    EXPECT_EQ(encodeMessage(*reply), bytes);
}

TEST(MessageCodecTest, MarqueeListTakesAnArrayOrAVectorOfStrings)
{
    // Key "1" carries a plain array, whose first braces are its empty named part, and key "12" a
    // vector of the "String" type. Both must end up as the same kind of string list.
    const Bytes bytes = bytesOf(typedObject(
        "vesk.data.CmdGetMarqueeListResp",
        {{"marqueeListMap",
          anonymousObject({{"1", Value{engine::amf::Array{{}, {Value{"first"}, Value{"second"}}}}},
                           {"12", Value{engine::amf::ObjectVector{false, "String", {Value{"third"}}}}}})}}));
    const auto reply = decodeAs<CmdGetMarqueeListResp>(bytes);
    ASSERT_TRUE(reply);
    const ObjectMap<std::vector<std::string>> expected{{"1", {"first", "second"}}, {"12", {"third"}}};
    EXPECT_EQ(reply->marqueeListMap, expected);
    // The second pass compares decoded values, not bytes. The member does not remember which of
    // the two forms it was read from, so the original bytes need not come back.
    const auto again = decodeAs<CmdGetMarqueeListResp>(encodeMessage(*reply));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->marqueeListMap, expected);
}

// isNew is true only for id 2, so a test can tell the second element from the first by more than
// its id.
Value area(int id)
{
    return typedObject("vesk.data.CmddArea", {{"areaId", Value{id}},
                                              {"areaIconPath", Value{Null{}}},
                                              {"areaName", Value{"area"}},
                                              {"xmlName", Value{Null{}}},
                                              {"bgImgPath", Value{"bg_01"}},
                                              {"isNew", Value{id == 2}}});
}

TEST(MessageCodecTest, ListOfRecordsReadsEveryElementAsItsClass)
{
    const Bytes bytes =
        bytesOf(typedObject("vesk.data.CmdGetAreaListResp",
                            {{"areaList", recordVector("vesk.data.CmddArea", {area(1), area(2)})}}));
    const auto reply = decodeAs<CmdGetAreaListResp>(bytes);
    ASSERT_TRUE(reply);
    ASSERT_TRUE(reply->areaList);
    ASSERT_EQ(reply->areaList->size(), 2u);
    // Checking the second element shows that the reader moved past the first one correctly.
    EXPECT_EQ((*reply->areaList)[1]->areaId, 2u);
    EXPECT_TRUE((*reply->areaList)[1]->isNew);
    EXPECT_EQ(encodeMessage(*reply), bytes);
}

// Covers what the decoder tolerates in a list: an untyped array in place of a typed vector,
// members the class does not have, members that are left out, and null elements.
TEST(MessageCodecTest, ListTakesADenseArrayAndSkipsUnknownMembers)
{
    // The unknown member stands after a known one; its value has to be read and dropped so that
    // the following element still starts at the right byte.
    const Value withExtra =
        typedObject("vesk.data.CmddArea", {{"areaId", Value{4}}, {"somethingNew", Value{"x"}}});
    const Bytes bytes =
        bytesOf(typedObject("vesk.data.CmdGetAreaListResp",
                            {{"areaList", Value{engine::amf::Array{{}, {withExtra, Value{Null{}}}}}}}));
    const auto reply = decodeAs<CmdGetAreaListResp>(bytes);
    ASSERT_TRUE(reply && reply->areaList);
    ASSERT_EQ(reply->areaList->size(), 2u);
    EXPECT_EQ((*reply->areaList)[0]->areaId, 4u);
    // A member missing from the body keeps its unset state.
    EXPECT_FALSE((*reply->areaList)[0]->bgImgPath);
    // A null element keeps its place as a null pointer and is not removed, so code walking such a
    // list must check each entry.
    EXPECT_EQ((*reply->areaList)[1], nullptr);
}

// An unset list and a list with no elements are two different states, and a round trip must not
// merge them.
TEST(MessageCodecTest, AbsentAndEmptyListsDiffer)
{
    CmdGetAreaListResp absent;
    CmdGetAreaListResp empty;
    empty.areaList.emplace();
    const auto a = decodeAs<CmdGetAreaListResp>(encodeMessage(absent));
    const auto e = decodeAs<CmdGetAreaListResp>(encodeMessage(empty));
    ASSERT_TRUE(a && e);
    EXPECT_FALSE(a->areaList);
    ASSERT_TRUE(e->areaList);
    EXPECT_TRUE(e->areaList->empty());
}

TEST(MessageCodecTest, ReferencesShareRecordsAndReplayLists)
{
    const Value assist = typedObject("vesk.data.CmddAssist", {{"level", Value{7}}, {"name", Value{"Rin"}}});
    // The same record is used twice within the list, and the same list then serves both members of
    // the reply.
    const Value list = recordVector("vesk.data.CmddAssist", {assist, assist});
    const Bytes bytes = bytesOf(typedObject("vesk.data.CmdGetAssistListResp",
                                            {{"assistFriendList", list}, {"assistRandomList", list}}));
    const auto reply = decodeAs<CmdGetAssistListResp>(bytes);
    ASSERT_TRUE(reply && reply->assistFriendList && reply->assistRandomList);
    ASSERT_EQ(reply->assistFriendList->size(), 2u);
    // Comparing shared pointers compares addresses, so both slots must hold one and the same
    // record, not two equal copies.
    EXPECT_EQ((*reply->assistFriendList)[0], (*reply->assistFriendList)[1]);
    // The second member repeats the first list, and must still be filled with both elements rather
    // than come out empty.
    ASSERT_EQ(reply->assistRandomList->size(), 2u);
    EXPECT_EQ((*reply->assistRandomList)[1]->name, "Rin");
}

// The value is 64 bits wide so that one table can hold both 0xFFFFFFFF and negative numbers; each
// case casts it to its member's type.
struct MarkerCase {
    bool asUint;
    std::int64_t value;
    std::uint8_t marker;
};

TEST(MessageCodecTest, UintAndIntChooseTheirMarker)
{
    // The cases sit on both sides of the 29-bit signed range, -268435456 to 268435455. Inside it
    // the integer marker 0x04 is used, and one step beyond it the double marker 0x05.
    const MarkerCase cases[] = {{true, (1 << 28) - 1, 0x04},
                                {true, 1 << 28, 0x05},
                                {true, 0xFFFFFFFF, 0x05},
                                {false, -(1 << 28), 0x04},
                                {false, -(1 << 28) - 1, 0x05}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes;
        std::size_t at = 0;
        if (c.asUint) {
            CmdGetQuestList request;
            request.areaId = static_cast<Uint>(c.value);
            bytes = encodeMessage(request);
            // The number is the last thing in the body, so its marker is found by counting back: 1
            // + 8 bytes for a double, 1 + 4 for an integer. The 4 holds only because the integer
            // cases here need the longest form; a small value such as 7 takes one byte and would
            // need another offset.
            at = bytes.size() - (c.marker == 0x05 ? 9 : 5);
            const auto back = decodeAs<CmdGetQuestList>(bytes);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->areaId, static_cast<Uint>(c.value));
        } else {
            CmdGetStoryList request;
            request.category = static_cast<Int>(c.value);
            bytes = encodeMessage(request);
            at = bytes.size() - (c.marker == 0x05 ? 9 : 5);
            const auto back = decodeAs<CmdGetStoryList>(bytes);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->category, static_cast<Int>(c.value));
        }
        EXPECT_EQ(bytes[at], c.marker) << c.value;
    }
}

// Takes any value for the member, which lets the tests send types and ranges that a
// CmdGetQuestList object could not hold.
Bytes questList(const Value& areaId)
{
    return bytesOf(typedObject("vesk.data.CmdGetQuestList", {{"areaId", areaId}}));
}

Bytes storyList(const Value& category)
{
    return bytesOf(typedObject("vesk.data.CmdGetStoryList", {{"category", category}}));
}

// The marker on the wire need not match the member: a double 7.0 fills a Uint, -3.0 an Int, and
// the integer 42 a Number. Only the value has to fit.
TEST(MessageCodecTest, EitherMarkerFeedsAnyNumericMember)
{
    EXPECT_EQ(decodeAs<CmdGetQuestList>(questList(Value{7.0}))->areaId, 7u);
    EXPECT_EQ(decodeAs<CmdGetStoryList>(storyList(Value{-3.0}))->category, -3);
    const Bytes number = bytesOf(typedObject("vesk.data.CmdSearchFriendById", {{"userId", Value{42}}}));
    EXPECT_EQ(decodeAs<CmdSearchFriendById>(number)->userId, 42.0);
}

TEST(MessageCodecTest, FractionalOrOutOfRangeIntegersAreRefused)
{
    // Besides fractions, NaN and a string, the values lie just outside each range: -1 and 2^32 for
    // the unsigned member, 2^31 and -2^31 - 1 for the signed one. None may be rounded, wrapped or
    // clamped.
    const Bytes refused[] = {questList(Value{2.5}),           questList(Value{-1}),
                             questList(Value{4294967296.0}),  questList(Value{std::nan("")}),
                             questList(Value{"7"}),           storyList(Value{2147483648.0}),
                             storyList(Value{-2147483649.0}), storyList(Value{0.5})};
    for (const auto& bytes : refused) {
        EXPECT_THROW((void)decodeMessage(bytes), DecodeError);
    }
    // The largest unsigned value is accepted as a double, the only form it can have, since it
    // exceeds the 29-bit integer.
    EXPECT_EQ(decodeAs<CmdGetQuestList>(questList(Value{4294967295.0}))->areaId, 4294967295u);
}

TEST(MessageCodecTest, UnsetNumberIsNanAndUnsetStringIsNull)
{
    const CmdGameStartResp unset;
    // NaN does not equal itself, so an unset number has to be tested with isnan and not by
    // comparison.
    EXPECT_TRUE(std::isnan(unset.playerId));
    const Bytes bytes = encodeMessage(unset);
    // status 0, playerId NaN (double marker, quiet NaN), name null.
    const Bytes tail{0x04, 0x00, 0x05, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0, 0x01};
    ASSERT_GE(bytes.size(), tail.size());
    // Only the last 12 bytes are compared: 2 for status, 9 for playerId and 1 for name. The length
    // check above keeps the subtraction within the buffer.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<std::ptrdiff_t>(tail.size())));
    EXPECT_TRUE(std::isnan(decodeAs<CmdGameStartResp>(bytes)->playerId));
}

// Returns the reason a body was refused. An accepted body gives "decoded", which contains none of
// the expected texts, so the caller's search fails and the test with it.
std::string refusal(const Bytes& bytes)
{
    try {
        (void)decodeMessage(bytes);
    } catch (const DecodeError& error) {
        return error.what();
    }
    return "decoded";
}

TEST(MessageCodecTest, RefusesUnknownAliasesAndWrongRecords)
{
    // The top-level value must be an object with a known alias. These three bodies each break one
    // part of that: an alias nobody registered, no alias at all, and a plain number.
    EXPECT_NE(refusal(bytesOf(typedObject("vesk.data.CmdNothing", {})))
                  .find("unknown class alias \"vesk.data.CmdNothing\""),
              std::string::npos);
    EXPECT_NE(refusal(bytesOf(anonymousObject({}))).find("anonymous object"), std::string::npos);
    EXPECT_NE(refusal(bytesOf(Value{5})).find("not an object"), std::string::npos);
    // A well-formed record of another class is refused where CmddUserStatus belongs, and the
    // message starts with the member in which it was found.
    const Bytes wrong = bytesOf(typedObject("vesk.data.CmdGetUserStatusResp",
                                            {{"userStatus", typedObject("vesk.data.CmddItem", {})}}));
    EXPECT_NE(refusal(wrong).find("CmdGetUserStatusResp.userStatus: "), std::string::npos) << refusal(wrong);
    const Bytes badMember = bytesOf(
        typedObject("vesk.data.CmdGetUserStatusResp",
                    {{"userStatus", typedObject("vesk.data.CmddUserStatus", {{"jewels", Value{"many"}}})}}));
    // Each level puts its own class and member in front of the inner reason, so the text reads
    // from the outermost message down to the faulty member.
    EXPECT_NE(refusal(badMember).find("CmdGetUserStatusResp.userStatus: CmddUserStatus.jewels: "),
              std::string::npos)
        << refusal(badMember);
    // A map given as an anonymous object with a sealed member named "": a key no map can encode.
    const Bytes emptyKey = concat({ascii({0x0A, 0x13, 0x2B}, "vesk.data.CmdEndQuest"),
                                   ascii({0x11}, "enemyMap"),
                                   {0x0A, 0x13, 0x01, 0x01, 0x04, 0x01}});
    // The last part of the body reads: object 0x0A, traits 0x13 for one sealed name, 0x01 for the
    // empty class name, 0x01 for the empty member name, then the integer 1. The refusal still
    // names the map member it occurred in.
    EXPECT_NE(
        refusal(emptyKey).find("CmdEndQuest.enemyMap: AMF3 sealed member 0 of class \"\" with an empty name"),
        std::string::npos)
        << refusal(emptyKey);
}

TEST(MessageCodecTest, EveryCutOfATypedGoldenIsRefused)
{
    // A nested record and a string are set so that cuts also fall inside a record within the
    // message and inside text.
    CmdGetPlayerInfoResp info;
    info.userStatus = std::make_shared<CmddUserStatus>();
    info.givenName = "Mio";
    const Bytes bytes = encodeMessage(info);
    // Starts at 0, the empty body, and stops one byte short of the full message. Every prefix must
    // raise DecodeError; returning a partly filled message would fail here.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW((void)decodeMessage(prefix), DecodeError) << cut;
    }
}

TEST(MessageCodecTest, DeepRecordNestingIsRefused)
{
    Value nested = Value{Null{}};
    // Each turn wraps the previous value in one more object, giving 200 levels, far beyond the 64
    // that the expected message names.
    for (int i = 0; i < 200; ++i) {
        nested = anonymousObject({{"inner", nested}});
    }
    const Bytes bytes = bytesOf(typedObject("vesk.data.CmddChainBattleCharacter", {{"voiceMap", nested}}));
    // The generic writer puts out the full depth, so it is the decoder that has to stop, with its
    // usual DecodeError.
    EXPECT_NE(refusal(bytes).find("nesting deeper than 64"), std::string::npos) << refusal(bytes);
}

} // namespace
} // namespace vesk::data
