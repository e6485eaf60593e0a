/*
 * Checks how one attribute track is read from XML: which keys survive folding, how a frame finds
 * the keys around it, what value each tag gives, and which inputs are refused with which message.
 * XML text goes through track() into Attribute::parseXml, and the assertions read the result
 * through times(), keys() and the left and right key searches. The folding cases form a parameter
 * table, while the refusals are a loop inside one test. The last test leaves XML aside and checks
 * how ColorBlend merges its rate into a colour.
 */
#include "vesk/sspjplayer/data/Attribute.hpp"

#include "engine/app/ArgumentError.hpp"

#include "support/SspjTestXml.hpp"

#include <cmath>

namespace vesk::sspjplayer {
namespace {

using test::messageOf;
using test::parseXml;

// Gives null for an element without keys. The parsed document is local and dies on return, so the
// Attribute must own its values and not point into XML nodes.
std::shared_ptr<const Attribute> track(const std::string& xml)
{
    const pugi::xml_document doc = parseXml(xml);
    return Attribute::parseXml(doc.document_element());
}

// Linear number keys at the given frames with the given values.
std::string numberKeys(const std::vector<std::pair<int, std::string>>& keys, const std::string& tag = "POSX")
{
    // Values go into the XML unescaped and unchecked, so a text such as "x" reaches the parser as
    // a non-number. The keys share one type because a change of type would stop equal neighbours
    // from folding.
    std::string xml = "<attribute tag=\"" + tag + "\">";
    for (const auto& [time, value] : keys) {
        xml +=
            "<key time=\"" + std::to_string(time) + "\" ipType=\"linear\"><value>" + value + "</value></key>";
    }
    return xml + "</attribute>";
}

struct FoldCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    std::string name;
    std::string xml;
    // Frames of the keys left after folding, in track order.
    std::vector<std::int32_t> kept;
};

class KeyFolding : public ::testing::TestWithParam<FoldCase> {};

// In a run of equal keys the first stays and the rest are dropped until a different key arrives;
// then the run's last key is put back. With 1, 1, 1, 5 at frames 0, 5, 10, 20 the key at 10 must
// return, or the linear rise to 5 would start at frame 0. A run that ends the track has no such
// follower, so 1, 1 at frames 0 and 5 leaves just frame 0.
TEST_P(KeyFolding, KeepsTheFirstAndLastKeyOfEachRun)
{
    const auto attr = track(GetParam().xml);
    ASSERT_TRUE(attr);
    EXPECT_EQ(attr->times(), GetParam().kept);
}

// Equality covers the interpolation type as well as the value, so a linear 1 followed by a stepped
// 1 keeps both keys. NaN differs from itself, so non-numeric keys stay. Bezier keys of equal value
// stay because raised handles can still bend the curve between them. EqualCellsFold ends with
// three frames because the different cell at 6 puts the folded key at 3 back.
INSTANTIATE_TEST_SUITE_P(
    Runs, KeyFolding,
    ::testing::Values(
        FoldCase{"RunOfThree", numberKeys({{0, "1"}, {5, "1"}, {10, "1"}, {20, "5"}}), {0, 10, 20}},
        FoldCase{"TrailingRunIsNotPutBack", numberKeys({{0, "1"}, {5, "1"}}), {0}},
        FoldCase{"NaNNeverEqual", numberKeys({{0, "x"}, {5, "x"}, {9, "x"}}), {0, 5, 9}},
        FoldCase{"TypeChangeKeeps",
                 "<attribute tag='POSX'><key time='0' ipType='linear'><value>1</value></key>"
                 "<key time='5' ipType='none'><value>1</value></key></attribute>",
                 {0, 5}},
        FoldCase{
            "BezierAlwaysKept",
            "<attribute tag='POSX'><key time='0' ipType='bezier'><value>1</value><curve>0 0 0 0</curve></key>"
            "<key time='5' ipType='bezier'><value>1</value><curve>0 0 0 0</curve></key>"
            "<key time='9' ipType='bezier'><value>1</value><curve>0 0 0 0</curve></key></attribute>",
            {0, 5, 9}},
        FoldCase{"EqualCellsFold",
                 "<attribute tag='CELL'><key time='0'><value><mapId>1</mapId><name>a</name></value></key>"
                 "<key time='3'><value><mapId>1</mapId><name>a</name></value></key>"
                 "<key time='6'><value><mapId>1</mapId><name>b</name></value></key></attribute>",
                 {0, 3, 6}},
        FoldCase{"InstancesWithoutSpeedNeverFold",
                 "<attribute tag='IPRM'><key time='0'><value><loopNum>1</loopNum></value></key>"
                 "<key time='4'><value><loopNum>1</loopNum></value></key></attribute>",
                 {0, 4}},
        FoldCase{"InstancesWithSpeedFold",
                 "<attribute tag='IPRM'><key time='0'><value><speed>1</speed></value></key>"
                 "<key time='4'><value><speed>1</speed></value></key></attribute>",
                 {0}}),
    [](const auto& info) { return info.param.name; });

// The left key is the last one at or before the frame and the right key the first one at or after
// it, so on a key's own frame both searches give that key. Where a side has no key the result is
// null, which the helper turns into -1, a value no key here holds.
TEST(AttributeTest, LeftAndRightKeys)
{
    const auto attr = track(numberKeys({{0, "0"}, {10, "10"}, {20, "20"}}));
    const auto number = [](const AttributeValue* v) { return v ? std::get<double>(*v) : -1; };
    EXPECT_EQ(number(attr->findLeftKey(15)), 10);
    EXPECT_EQ(number(attr->findLeftKey(10)), 10);
    EXPECT_EQ(number(attr->findRightKey(15)), 20);
    EXPECT_EQ(number(attr->findRightKey(10)), 10);
    EXPECT_EQ(attr->findRightKey(21), nullptr);

    const auto single = track(numberKeys({{5, "7"}}));
    EXPECT_EQ(single->findLeftKey(4), nullptr);
    EXPECT_EQ(number(single->findRightKey(4)), 7);
    EXPECT_EQ(number(single->findLeftKey(9)), 7);
    EXPECT_EQ(single->findRightKey(6), nullptr);
}

TEST(AttributeTest, TwoKeysOnOneFrameBothStandAndTheLaterIsFound)
{
    // Two keys may share a frame. The search picks the later one, so frame 5 already reads 3, as
    // does frame 6, while frame 4 still reads 1.
    const auto attr = track(numberKeys({{0, "1"}, {5, "2"}, {5, "3"}, {9, "4"}}));
    EXPECT_EQ(attr->times(), (std::vector<std::int32_t>{0, 5, 5, 9}));
    EXPECT_EQ(*attr->findLeft<double>(5), 3);
    EXPECT_EQ(*attr->findLeft<double>(6), 3);
    EXPECT_EQ(*attr->findLeft<double>(4), 1);
}

TEST(AttributeTest, ValuesByKind)
{
    // Tags match in lower case too, and kinds are shared objects, hence the comparison by address.
    // The word "true" does not set a flag; the number 1 does.
    const auto hide = track("<attribute tag='hide'><key time='0'><value>true</value></key>"
                            "<key time='2'><value>1</value></key></attribute>");
    EXPECT_EQ(&hide->kind(), &AttributeKind::HIDE);
    EXPECT_FALSE(*hide->findLeft<bool>(0));
    EXPECT_TRUE(*hide->findLeft<bool>(2));

    // The rgba text is taken as one hexadecimal number as it stands, with no reordering of its
    // bytes.
    const auto vcol = track("<attribute tag='VCOL'><key time='0'><value><blendType>mix</blendType>"
                            "<target>whole</target><color><rgba>FF0000FF</rgba><rate>0.5</rate></color>"
                            "</value></key></attribute>");
    const ColorBlend& blend = *vcol->findLeft<ColorBlend>(0);
    EXPECT_EQ(&blend.blendType(), &BlendType::Mix);
    EXPECT_TRUE(blend.isWholeTarget());
    EXPECT_EQ(blend.color(), 0xFF0000FFU);
    EXPECT_EQ(blend.rate(), 0.5);

    const auto vert = track("<attribute tag='VERT'><key time='0'><value><LT>1 2</LT><RT>3 4</RT>"
                            "<LB>5 6</LB><RB>7 8</RB></value></key></attribute>");
    const VertexAnime& corners = *vert->findLeft<VertexAnime>(0);
    EXPECT_EQ(corners.lt(), (Vec2{1, 2}));
    EXPECT_EQ(corners.rb(), (Vec2{7, 8}));

    const auto iprm = track("<attribute tag='IPRM'><key time='0'><value><loopNum>2</loopNum>"
                            "<startLabel>in</startLabel><startOffset>1</startOffset><endLabel>out</endLabel>"
                            "<endOffset>-1</endOffset><speed>1.5</speed><infinity>1</infinity></value></key>"
                            "</attribute>");
    const Instance& inst = *iprm->findLeft<Instance>(0);
    EXPECT_EQ(inst.loopNum, 2);
    EXPECT_EQ(inst.startLabel, "in");
    EXPECT_EQ(inst.endOffset, -1);
    EXPECT_EQ(inst.speed, 1.5);
    EXPECT_TRUE(inst.infinity);

    // A key without a value element is kept, not refused: a number becomes NaN and a cell
    // reference falls back to map 0.
    const auto missing = track("<attribute tag='POSX'><key time='0'/></attribute>");
    EXPECT_TRUE(std::isnan(*missing->findLeft<double>(0)));
    const auto cellWithoutValue = track("<attribute tag='CELL'><key time='0'/></attribute>");
    EXPECT_EQ(*cellWithoutValue->findLeft<CellRef>(0), CellRef(0, ""));
}

TEST(AttributeTest, KeysAndTypes)
{
    // The keys cover an absent type, which reads as none, a bezier key, and a type in capitals.
    // The curve of the linear key is dropped. startKeyTime stays 0 although its key sits at frame
    // 3, so parsing does not fill in key times.
    const auto attr = track("<attribute tag='POSX'><key time='0'><value>1</value></key>"
                            "<key time='3' ipType='bezier'><value>2</value><curve>1 2 3 4</curve></key>"
                            "<key time='6' ipType='LINEAR' ><value>3</value><curve>9 9 9 9</curve></key>"
                            "</attribute>");
    ASSERT_EQ(attr->keys().size(), 3U);
    EXPECT_EQ(attr->keys()[0].ipType, &InterpolationType::None);
    EXPECT_EQ(attr->keys()[1].ipType, &InterpolationType::Bezier);
    ASSERT_TRUE(attr->keys()[1].curve);
    EXPECT_EQ(attr->keys()[1].curve->endValue, 4);
    EXPECT_EQ(attr->keys()[1].curve->startKeyTime, 0);
    EXPECT_EQ(attr->keys()[2].ipType, &InterpolationType::Linear);
    EXPECT_FALSE(attr->keys()[2].curve);
}

TEST(AttributeTest, NoKeyIsNoTrack)
{
    EXPECT_EQ(track("<attribute tag='POSX'/>"), nullptr);
}

TEST(AttributeTest, RefusedTracks)
{
    // Messages are compared in full, so rewording an error breaks this table. A bezier key needs a
    // curve of four numbers, blend types are case-sensitive where interpolation types are not, and
    // a key may not lie before its predecessor.
    const struct {
        const char* xml;
        const char* message;
    } cases[] = {
        {"<attribute tag='WOBL'><key time='0'><value>1</value></key></attribute>", "Unknown tag: WOBL"},
        {"<attribute><key time='0'><value>1</value></key></attribute>", "Unknown tag: "},
        {"<attribute tag='POSX'><key time='0' ipType='spline'><value>1</value></key></attribute>",
         "Unknown type: spline"},
        {"<attribute tag='POSX'><key time='0' ipType='bezier'><value>1</value></key></attribute>",
         "missing curve element"},
        {"<attribute tag='POSX'><key time='0' ipType='bezier'><value>1</value><curve>0 0 0</curve></key>"
         "</attribute>",
         "invalid curve parameter"},
        {"<attribute tag='VCOL'><key time='0'><value><blendType>Add</blendType></value></key></attribute>",
         "Unknown blend type: Add"},
        {"<attribute tag='POSX'><key time='5'><value>1</value></key><key time='4'><value>2</value></key>"
         "</attribute>",
         "Key frames out of order in POSX: 4 after 5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf<engine::Error>([&] { (void)track(c.xml); }), c.message) << c.xml;
    }
}

// Mix moves each channel from white towards the colour: 0x80 at rate 0.5 gives 255 - 127 * 0.5 =
// 191.5, rounded to 0xC0. Add and Sub scale the colour channels from black instead, 128 * 0.5 =
// 0x40, while alpha still starts from 0xFF: 0x80 at 0.25 gives 223.25, or 0xDF. Mul leaves its
// colour as it is. Rates are clamped to 0 and 1, so 2 acts as 1 and -1 turns Mix into plain white.
TEST(ColorBlendTest, EffectiveColourFoldsTheRateIn)
{
    const struct {
        std::uint32_t color;
        double rate;
        const BlendType& type;
        std::uint32_t expected;
    } cases[] = {
        {0xFF808080, 0.5, BlendType::Mix, 0xFFC0C0C0},  {0xFF808080, 0.5, BlendType::Add, 0xFF404040},
        {0xFF808080, 0.5, BlendType::Sub, 0xFF404040},  {0xFF808080, 0.5, BlendType::Mul, 0xFF808080},
        {0x80FF0000, 0.25, BlendType::Mix, 0xDFFFBFBF}, {0x80FF0000, 0.25, BlendType::Add, 0xDF400000},
        {0x12345678, 1, BlendType::Mix, 0x12345678},    {0x12345678, 2, BlendType::Add, 0x12345678},
        {0xFF808080, -1, BlendType::Mix, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorBlend(c.type, true, c.color, c.rate).effectiveColor(), c.expected)
            << std::hex << c.color << " " << c.rate << " " << c.type.name();
    }
    // A NaN rate gives 0, transparent black, instead of falling to either end of the clamp.
    EXPECT_EQ(ColorBlend(BlendType::Mix, true, 0xFF808080, NAN).effectiveColor(), 0U);
}

} // namespace
} // namespace vesk::sspjplayer
