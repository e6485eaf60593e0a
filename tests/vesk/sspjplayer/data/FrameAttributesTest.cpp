/*
 * Checks the per-frame tables that FrameAttributes builds from the keys of one animation part.
 * Small XML snippets are wrapped into a whole animation by animeWith(), turned into tables by
 * build(), and read back frame by frame. The tests pin the easing between keys, what holds before
 * the first and after the last key, stepped values, frames outside the table, and the state after
 * dispose(). Many expectations are exact, including off-by-one timing, because a small shift would
 * change how existing animations play.
 */
#include "vesk/sspjplayer/data/FrameAttributes.hpp"

#include "engine/app/ArgumentError.hpp"

#include "support/SspjTestXml.hpp"

#include <cmath>

namespace vesk::sspjplayer {
namespace {

using test::messageOf;
using test::parseXml;

// An animation of `frameCount` frames whose part "p" has the given attribute elements.
std::shared_ptr<const Anime> animeWith(const std::string& attributes, int frameCount = 30)
{
    // A single part named "p" is enough, and build() asks for it by that name. The default of 30
    // frames gives a table for frames 0 to 29, so tests with later keys pass their own count.
    const pugi::xml_document doc = parseXml(
        "<anime><name>t</name><settings><fps>30</fps><frameCount>" + std::to_string(frameCount) +
        "</frameCount><sortMode>prio</sortMode><canvasSize>8 8</canvasSize><pivot>0 0</pivot></settings>"
        "<partAnimes><partAnime><partName>p</partName><attributes>" +
        attributes + "</attributes></partAnime></partAnimes></anime>");
    return Anime::loadXml(doc.document_element());
}

FrameAttributes build(const std::string& attributes, int frameCount = 30)
{
    // The local handle on the animation ends on return, so the result must itself hold or keep
    // alive whatever later lookups read.
    const auto anime = animeWith(attributes, frameCount);
    return FrameAttributes(*anime, anime->partAnime("p"));
}

// The type and curve go on the first key alone because a segment is eased by its left key. The
// second key has no type and so reads as none, which also keeps two equal values from folding into
// one key unless the first is stepped too.
std::string twoKeys(const std::string& tag, int t0, const std::string& v0, int t1, const std::string& v1,
                    const std::string& type, const std::string& curve = {})
{
    const std::string curveElem = curve.empty() ? "" : "<curve>" + curve + "</curve>";
    return "<attribute tag='" + tag + "'><key time='" + std::to_string(t0) + "' ipType='" + type +
           "'><value>" + v0 + "</value>" + curveElem + "</key><key time='" + std::to_string(t1) +
           "'><value>" + v1 + "</value></key></attribute>";
}

// Both ends are included, so 1 to 10 gives ten values.
std::vector<double> framesOf(const FrameAttributes& fa, const AttributeKind& kind, int from, int to)
{
    std::vector<double> values;
    for (int t = from; t <= to; ++t) {
        values.push_back(fa.getNumberAt(kind, t, -1));
    }
    return values;
}

struct EasingCase {
    std::string type;
    std::vector<double> frames1to10;
};

class NumberEasing : public ::testing::TestWithParam<EasingCase> {};

// With r = frame / 10, linear gives 100r, acceleration 100r^3 and deceleration 100(1 - (1 - r)^3):
// at frame 1 that is 10, 0.1 and 27.1. The none type holds 0 through frame 9 and jumps on the
// right key's own frame. From frame 11 to the end of the table the last key's value holds.
TEST_P(NumberEasing, PosxFrom0To100OverTenFrames)
{
    const FrameAttributes fa = build(twoKeys("POSX", 0, "0", 10, "100", GetParam().type));
    EXPECT_EQ(fa.getNumberAt(AttributeKind::POSX, 0, -1), 0);
    const std::vector<double> got = framesOf(fa, AttributeKind::POSX, 1, 10);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], GetParam().frames1to10[i], 1e-9) << "frame " << i + 1;
    }
    for (int t = 11; t < 30; ++t) {
        EXPECT_EQ(fa.getNumberAt(AttributeKind::POSX, t, -1), 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, NumberEasing,
    ::testing::Values(EasingCase{"linear", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
                      EasingCase{"acceleration", {0.1, 0.8, 2.7, 6.4, 12.5, 21.6, 34.3, 51.2, 72.9, 100}},
                      EasingCase{"deceleration", {27.1, 48.8, 65.7, 78.4, 87.5, 93.6, 97.3, 99.2, 99.9, 100}},
                      EasingCase{"none", {0, 0, 0, 0, 0, 0, 0, 0, 0, 100}}),
    [](const auto& info) { return info.param.type; });

TEST(FrameAttributesTest, BezierNeverQuiteReachesTheRightKeyOnItsFrame)
{
    // The segment's eased result is stored on the right key's frame too, and the exact key value
    // takes over one frame later. That is why frame 10 reads about 99.9989 and frame 11 reads 100;
    // writing the key value over frame 10 would break this.
    const FrameAttributes fa = build(twoKeys("POSX", 0, "0", 10, "100", "bezier", "0 0 0 0"));
    EXPECT_NEAR(fa.getNumberAt(AttributeKind::POSX, 5, -1), 50.293, 5e-4);
    EXPECT_NEAR(fa.getNumberAt(AttributeKind::POSX, 10, -1), 99.9989, 5e-5);
    EXPECT_NE(fa.getNumberAt(AttributeKind::POSX, 10, -1), 100);
    EXPECT_EQ(fa.getNumberAt(AttributeKind::POSX, 11, -1), 100);
}

TEST(FrameAttributesTest, BezierOfEqualValuesWithFlatHandlesHolds)
{
    // The second and fourth numbers are the handles' value offsets. With both at zero the handles'
    // time offsets cannot move the value off 7; lifting one to 5 bends the curve between two equal
    // ends, so equal bezier keys are not a constant.
    const Curve flat{3, 0, -2, 0, 1, 10};
    EXPECT_EQ(FrameAttributes::bezier(7, 7, 0.3, flat), 7);
    const Curve raised{0, 5, 0, 0, 1, 10};
    EXPECT_NE(FrameAttributes::bezier(7, 7, 0.3, raised), 7);
}

TEST(FrameAttributesTest, VertexSegmentsLagOneFrame)
{
    const FrameAttributes fa =
        build("<attribute tag='VERT'><key time='0' ipType='linear'><value><LT>0 0</LT>"
              "<RT>0 0</RT><LB>0 0</LB><RB>0 0</RB></value></key><key time='10'><value>"
              "<LT>10 0</LT><RT>0 0</RT><LB>0 0</LB><RB>0 -9</RB></value></key></attribute>");
    // A vertex segment starts one frame after its left key, so its ratio is (t - 1) / 9 here and
    // not t / 10. Frame 1 still shows the left key, frame 2 gives 10 / 9 = 1.1111, and frame 10
    // reaches the right key exactly.
    for (int t = 1; t <= 10; ++t) {
        EXPECT_NEAR(fa.getVertexAnimeAt(t).lt().x, 10.0 * (t - 1) / 9, 1e-9) << "frame " << t;
    }
    EXPECT_NEAR(fa.getVertexAnimeAt(2).lt().x, 1.1111, 1e-4);
    EXPECT_NEAR(fa.getVertexAnimeAt(10).rb().y, -9, 1e-9);
    EXPECT_EQ(fa.getVertexAnimeAt(29).lt().x, 10);
}

TEST(FrameAttributesTest, VertexHeadStartsFromZeroOffsets)
{
    const std::string rest = "<RT>0 0</RT><LB>0 0</LB><RB>0 0</RB>";
    const FrameAttributes fa =
        build("<attribute tag='VERT'><key time='4' ipType='linear'><value><LT>8 8</LT>" + rest +
              "</value></key><key time='6'><value><LT>0 0</LT>" + rest + "</value></key></attribute>");
    // Before the first of several keys the corners have zero offsets, even at frame 3, just ahead
    // of the key. Frame 5 still reads 8 because of the one-frame lag: its ratio is (5 - 5) / (6 -
    // 5) = 0, and frame 6 gets the full step to 0.
    EXPECT_EQ(fa.getVertexAnimeAt(0), VertexAnime::EMPTY);
    EXPECT_EQ(fa.getVertexAnimeAt(3).lt().x, 0);
    EXPECT_EQ(fa.getVertexAnimeAt(4).lt().x, 8);
    EXPECT_EQ(fa.getVertexAnimeAt(5).lt().x, 8);
    EXPECT_EQ(fa.getVertexAnimeAt(6).lt().x, 0);

    const FrameAttributes single =
        build("<attribute tag='VERT'><key time='9'><value><LT>3 4</LT></value></key>"
              "</attribute>");
    // A lone key is a constant that also covers the frames before it, so there is no zero head
    // here.
    EXPECT_EQ(single.getVertexAnimeAt(0).lt(), (Vec2{3, 4}));
    EXPECT_EQ(build("").getVertexAnimeAt(5), VertexAnime::EMPTY);
}

TEST(FrameAttributesTest, HeadsBeforeTheFirstKey)
{
    // An animated scale is 0 before its first key, not the default 1 and not the key's 2. Alpha
    // differs: its head holds the first key's 0.5. A track with a single key has no head and gives
    // its value from frame 0 on.
    const FrameAttributes scale = build(twoKeys("SCLX", 10, "2", 20, "3", "linear"));
    for (int t = 0; t < 10; ++t) {
        EXPECT_EQ(scale.getNumberAt(AttributeKind::SCLX, t, 1), 0) << t;
    }
    EXPECT_EQ(scale.getNumberAt(AttributeKind::SCLX, 10, 1), 2);

    const FrameAttributes constant =
        build("<attribute tag='SCLX'><key time='10'><value>2</value></key></attribute>");
    EXPECT_EQ(constant.getNumberAt(AttributeKind::SCLX, 0, 1), 2);

    const FrameAttributes alpha = build(twoKeys("ALPH", 10, "0.5", 20, "1", "linear"));
    for (int t = 0; t <= 10; ++t) {
        EXPECT_EQ(alpha.getNumberAt(AttributeKind::ALPH, t, 1), 0.5) << t;
    }
}

TEST(FrameAttributesTest, LongHeadsJumpWhereTheRatioReachesThePointNineNineNine)
{
    // The results fit a head ratio of (t + 1) / (key + 1) that snaps to the key's value at 0.999.
    // For the key at 999, frame 998 gives 999 / 1000 and jumps one frame early. For the key at
    // 998, frame 997 gives 998 / 999, just short of it, so the value waits for the key's own
    // frame.
    const FrameAttributes at999 = build(twoKeys("POSY", 999, "5", 1100, "6", "linear"), 1200);
    EXPECT_EQ(at999.getNumberAt(AttributeKind::POSY, 997, -1), 0);
    EXPECT_EQ(at999.getNumberAt(AttributeKind::POSY, 998, -1), 5);
    EXPECT_EQ(at999.getNumberAt(AttributeKind::POSY, 999, -1), 5);

    const FrameAttributes at998 = build(twoKeys("POSY", 998, "5", 1100, "6", "linear"), 1200);
    EXPECT_EQ(at998.getNumberAt(AttributeKind::POSY, 997, -1), 0);
    EXPECT_EQ(at998.getNumberAt(AttributeKind::POSY, 998, -1), 5);
}

TEST(FrameAttributesTest, HermiteFailsOnlyWhereItsEasingIsNeeded)
{
    // The number in the message is the id of the interpolation type: 2 for hermite, 3 for bezier.
    // The error comes while the tables are built, not when a frame is read.
    const std::string unsupported2 = "Unsupported InterpolationType: 2";
    EXPECT_EQ(
        messageOf<engine::ArgumentError>([] { (void)build(twoKeys("POSX", 0, "0", 10, "100", "hermite")); }),
        unsupported2);
    // No easing is computed when both values are equal, when no frame lies between the keys, or
    // for a stepped kind such as PRIO, so the unsupported type goes unnoticed in these three.
    EXPECT_NO_THROW((void)build(twoKeys("POSX", 0, "5", 10, "5", "hermite")));
    EXPECT_NO_THROW((void)build(twoKeys("POSX", 0, "0", 1, "100", "hermite")));
    EXPECT_NO_THROW((void)build(twoKeys("PRIO", 0, "0", 10, "100", "hermite")));

    const std::string vert = "<value><LT>1 1</LT></value>";
    // Vertex tracks have no shortcut for equal values: both keys hold the same corners and the
    // build still fails. Bezier, which number tracks accept, is refused here as well.
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] {
                  (void)build("<attribute tag='VERT'><key time='0' ipType='hermite'>" + vert +
                              "</key><key time='5'>" + vert + "</key></attribute>");
              }),
              unsupported2);
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] {
                  (void)build("<attribute tag='VERT'><key time='0' ipType='bezier'>" + vert +
                              "<curve>0 0 0 0</curve></key><key time='5'>" + vert + "</key></attribute>");
              }),
              "Unsupported InterpolationType: 3");
    // With keys on neighbouring frames there is nothing to ease, so hermite passes for vertices
    // too.
    EXPECT_NO_THROW((void)build("<attribute tag='VERT'><key time='0' ipType='hermite'>" + vert +
                                "</key><key time='1'>" + vert + "</key></attribute>"));
}

TEST(FrameAttributesTest, SteppedKindsAndTheirDefaults)
{
    const FrameAttributes fa =
        build("<attribute tag='HIDE'><key time='5'><value>0</value></key></attribute>"
              "<attribute tag='VCOL'><key time='5'><value><blendType>mix</blendType><target>whole</target>"
              "<color><rgba>FFFFFFFF</rgba><rate>1</rate></color></value></key></attribute>"
              "<attribute tag='CELL'><key time='3'><value><mapId>0</mapId><name>x</name></value></key>"
              "<key time='8'><value><mapId>0</mapId><name>y</name></value></key></attribute>"
              "<attribute tag='PRIO'><key time='2'><value>4</value></key><key time='6'><value>x</value></key>"
              "</attribute>");
    // Kinds differ before their first key: HIDE and PRIO give the caller's default and VCOL has no
    // key to the left, but CELL already shows the first cell "x" at frame 0 although its key is at
    // 3. A priority that is not a number reads as 0, not as the default 7.
    EXPECT_TRUE(fa.getAttrBoolean(AttributeKind::HIDE, 4, true));
    EXPECT_FALSE(fa.getAttrBoolean(AttributeKind::HIDE, 5, true));
    EXPECT_EQ(fa.attribute(AttributeKind::VCOL)->findLeftKey(4), nullptr);
    EXPECT_NE(fa.attribute(AttributeKind::VCOL)->findLeftKey(5), nullptr);
    EXPECT_EQ(fa.getCellRef(0)->name(), "x");
    EXPECT_EQ(fa.getCellRef(8)->name(), "y");
    EXPECT_EQ(fa.getAttrInt(AttributeKind::PRIO, 1, 7), 7);
    EXPECT_EQ(fa.getAttrInt(AttributeKind::PRIO, 2, 7), 4);
    EXPECT_EQ(fa.getAttrInt(AttributeKind::PRIO, 6, 7), 0);
    EXPECT_TRUE(fa.hasAttr(AttributeKind::CELL));
    EXPECT_FALSE(fa.hasAttr(AttributeKind::POSX));

    const FrameAttributes bare = build("");
    EXPECT_TRUE(bare.getAttrBoolean(AttributeKind::HIDE, 0, true));
    EXPECT_EQ(bare.getCellRef(0), nullptr);
    EXPECT_EQ(bare.getNumberAt(AttributeKind::SCLX, 0, 1), 1);
}

TEST(FrameAttributesTest, FrameValuesAreTheTracksAtThatFrameAndAreKept)
{
    FrameAttributes fa =
        build(twoKeys("POSX", 0, "0", 10, "100", "linear") + twoKeys("ROTZ", 0, "0", 10, "90", "linear") +
              "<attribute tag='SCLY'><key time='0'><value>2</value></key></attribute>"
              "<attribute tag='ALPH'><key time='4'><value>0.5</value></key></attribute>"
              "<attribute tag='HIDE'><key time='5'><value>0</value></key></attribute>"
              "<attribute tag='VCOL'><key time='5'><value><blendType>mix</blendType><target>whole</target>"
              "<color><rgba>FFFFFFFF</rgba><rate>1</rate></color></value></key></attribute>"
              "<attribute tag='CELL'><key time='3'><value><mapId>0</mapId><name>x</name></value></key>"
              "<key time='8'><value><mapId>0</mapId><name>y</name></value></key></attribute>"
              "<attribute tag='PRIO'><key time='2'><value>4</value></key></attribute>");
    // Frames -1 and 30 lie just outside the 30-frame table and must agree with the single-track
    // getters as well.
    for (const int t : {0, 2, 5, 8, 10, 29, -1, 30}) {
        SCOPED_TRACE(t);
        const FrameValues& v = fa.valuesAt(t);
        EXPECT_EQ(v.transform, fa.transformAt(t));
        EXPECT_EQ(v.alpha, fa.getNumberAt(AttributeKind::ALPH, t, 1));
        // Cells and colour blends are compared as pointers, so a frame's values must refer to the
        // very objects the tracks hold, or be null where the track gives none.
        EXPECT_EQ(v.cell, fa.getCellRef(t));
        EXPECT_EQ(v.colorBlend, fa.attribute(AttributeKind::VCOL)->findLeft<ColorBlend>(t));
        EXPECT_EQ(v.priority, fa.getAttrInt(AttributeKind::PRIO, t, 0));
        EXPECT_EQ(v.hidden, fa.getAttrBoolean(AttributeKind::HIDE, t, true));
    }
    // The same address twice means the values are stored per frame and handed out by reference,
    // not built anew on each call.
    EXPECT_EQ(&fa.valuesAt(8), &fa.valuesAt(8));
    EXPECT_NEAR(fa.valuesAt(10).transform.b, -2, 1e-6); // turned by -90, scaled 2 along y
    fa.dispose();
    // After dispose() a frame reads as if the part had no tracks, so references taken earlier must
    // not be used past that call.
    EXPECT_EQ(fa.valuesAt(8).cell, nullptr);
    EXPECT_EQ(fa.valuesAt(8).priority, 0);
}

TEST(FrameAttributesTest, SteppedValuesOfEveryFrameMatchTheKeysAroundIt)
{
    // Keys before the first frame, on one frame twice, repeating a value, and after the last.
    const FrameAttributes fa =
        build("<attribute tag='PRIO'><key time='-3'><value>2</value></key><key time='4'><value>2</value>"
              "</key><key time='6'><value>9</value></key><key time='12'><value>1</value></key></attribute>"
              "<attribute tag='HIDE'><key time='1'><value>0</value></key><key time='6'><value>1</value></key>"
              "<key time='6'><value>0</value></key></attribute>"
              "<attribute tag='CELL'><key time='5'><value><mapId>0</mapId><name>x</name></value></key>"
              "<key time='9'><value><mapId>0</mapId><name>y</name></value></key></attribute>",
              10);
    // The loop runs past both ends of the 10-frame table. The priority key at -3 must still reach
    // frame 0, so filling cannot start at the first key inside the table: priority is 2 through
    // frame 5 and 9 from frame 6. Of the two HIDE keys at frame 6 the later one counts, leaving
    // the part visible.
    for (int t = -2; t <= 13; ++t) {
        SCOPED_TRACE(t);
        const FrameValues& v = fa.valuesAt(t);
        EXPECT_EQ(v.cell, fa.getCellRef(t));
        EXPECT_EQ(v.priority, fa.getAttrInt(AttributeKind::PRIO, t, 0));
        EXPECT_EQ(v.hidden, fa.getAttrBoolean(AttributeKind::HIDE, t, true));
    }
}

TEST(FrameAttributesTest, ATrackHeldAtTheInvalidNumberReadsAsNoTrack)
{
    // -10000 marks a table entry as unset, so a track that really holds this value gives the
    // caller's default, here 42.
    const FrameAttributes fa = build(twoKeys("POSX", 0, "-10000", 10, "-10000", "linear"));
    EXPECT_EQ(fa.getNumberAt(AttributeKind::POSX, 3, 42), 42);
}

TEST(FrameAttributesTest, KeysOutsideTheTableBuildSegmentsAsGivenAndStoreOnlyInside)
{
    // The temporary document lives until the end of this full expression, which covers loadXml.
    // Keeping just the node in a variable would leave it pointing into a destroyed document.
    const auto anime = Anime::loadXml(parseXml(test::readFixture("odd/key_past_end.ssae"))
                                          .document_element()
                                          .child("animeList")
                                          .child("anime"));
    const FrameAttributes fa(*anime, anime->partAnime("p"));
    ASSERT_EQ(fa.frameCount(), 10);
    // Frame 20 is past the 10-frame table and repeats what frame 9 holds.
    EXPECT_NEAR(fa.getNumberAt(AttributeKind::POSX, 9, -1), 90, 1e-9);
    EXPECT_NEAR(fa.getNumberAt(AttributeKind::POSX, 20, -1), 90, 1e-9);
    EXPECT_NEAR(fa.getVertexAnimeAt(0).lt().x, 0, 1e-6);
    EXPECT_GT(fa.getVertexAnimeAt(9).lt().x, fa.getVertexAnimeAt(0).lt().x);
}

TEST(FrameAttributesTest, DisposeDropsEverythingAndMayRunTwice)
{
    FrameAttributes fa = build(twoKeys("POSX", 0, "0", 10, "100", "linear") +
                               "<attribute tag='ROTZ'><key time='0'><value>9</value></key></attribute>");
    // Read once beforehand, so that the default returned after dispose() proves the value is gone
    // and not that it was never there.
    EXPECT_EQ(fa.getNumberAt(AttributeKind::ROTZ, 5, 0), 9);
    fa.dispose();
    fa.dispose();
    EXPECT_EQ(fa.getNumberAt(AttributeKind::POSX, 5, -1), -1);
    EXPECT_EQ(fa.getNumberAt(AttributeKind::ROTZ, 5, 0), 0);
    EXPECT_EQ(fa.partAnime(), nullptr);
}

} // namespace
} // namespace vesk::sspjplayer
