/*
 * Parses timeline bundles from fixture files and checks the resulting BundleConfig. The good
 * fixture is read once for its contents and once for a round trip through serialize. The bad
 * fixtures run through one parameterized test, which expects parse to throw an Error carrying the
 * parser's own message prefix. Frame states are queried with stateAt, which takes a frame number
 * counted from 1 and a child index counted from 0.
 */
#include "engine/timeline/BundleConfig.hpp"

#include "engine/app/Error.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vesk::engine {
namespace {

std::string readFixture(const std::filesystem::path& name)
{
    // VESK_FIXTURES is a macro that must be defined by the build as the fixture root. Binary mode
    // hands the bytes to the parser without newline translation.
    std::ifstream in(std::filesystem::path(VESK_FIXTURES) / "timeline" / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(BundleConfigTest, ReadsAtlasesClipsAndFrameStates)
{
    const BundleConfig config = BundleConfig::parse(readFixture("mini.json"));
    EXPECT_DOUBLE_EQ(config.frameRate, 10);
    ASSERT_EQ(config.atlases.size(), 1U);
    EXPECT_EQ(config.atlases[0].image, "mini.png");
    EXPECT_EQ(config.atlases[0].regions.at("dot").pivotX, 8);

    const TimelineGroup& loading = config.timelines.at("loading");
    EXPECT_EQ(loading.regions, std::vector<std::string>{"Color0xFF000000"});
    const ClipDef& clip = loading.clips.at("NowLoading");
    EXPECT_EQ(clip.frameCount, 4);
    EXPECT_EQ(clip.labels.at("number1"), 3);
    EXPECT_TRUE(clip.sequences.at("loop").loop);
    EXPECT_FALSE(clip.sequences.at("in").loop);
    ASSERT_EQ(clip.children.size(), 2U);
    EXPECT_EQ(clip.children[1].kind, ChildDef::Kind::Clip);
    EXPECT_EQ(clip.children[1].clip, "Spinner");
    EXPECT_FALSE(clip.children[1].playing);

    // A key holds until the next; fields a key leaves out keep their values.
    const int dot = *config.regionIndex("dot");
    // regionIndex yields something that may be empty, so dereferencing it relies on both names
    // being present in the fixture.
    const int bar = *config.regionIndex("bar");
    EXPECT_TRUE(clip.stateAt(1, 0).visible);
    // The key on frame 2 moves the child but names no region, so the region set earlier still
    // applies. By frame 4 the scale, the alpha and the region have all been replaced.
    EXPECT_EQ(clip.stateAt(2, 0).matrix.tx, 10);
    EXPECT_EQ(clip.stateAt(2, 0).region, dot);
    EXPECT_EQ(clip.stateAt(4, 0).matrix.a, 2);
    EXPECT_EQ(clip.stateAt(4, 0).alpha, 0.5);
    EXPECT_EQ(clip.stateAt(4, 0).region, bar);
    // Hidden before its first key and after a key that hides it.
    EXPECT_FALSE(clip.stateAt(1, 1).visible);
    EXPECT_TRUE(clip.stateAt(3, 1).visible);
    EXPECT_FALSE(clip.stateAt(4, 1).visible);
    // Hiding a child does not reset its matrix: the position set by the earlier key is still there
    // on frame 4.
    EXPECT_EQ(clip.stateAt(4, 1).matrix.tx, 5);
}

TEST(BundleConfigTest, WritesWhatItReads)
{
    const BundleConfig config = BundleConfig::parse(readFixture("mini.json"));
    const std::string text = config.serialize();
    const BundleConfig again = BundleConfig::parse(text);
    // Equal text shows that writing is stable, but a field lost on the first write would be
    // missing from both texts. The loops below therefore compare the parsed states as well.
    EXPECT_EQ(again.serialize(), text);
    const ClipDef& a = config.timelines.at("loading").clips.at("NowLoading");
    const ClipDef& b = again.timelines.at("loading").clips.at("NowLoading");
    for (int f = 1; f <= a.frameCount; ++f) {
        for (std::size_t c = 0; c < a.children.size(); ++c) {
            EXPECT_EQ(a.stateAt(f, c).visible, b.stateAt(f, c).visible);
            EXPECT_EQ(a.stateAt(f, c).matrix, b.stateAt(f, c).matrix);
            EXPECT_EQ(a.stateAt(f, c).alpha, b.stateAt(f, c).alpha);
            // Regions are compared by name because the two configs may number them differently. A
            // state without a region can have a negative index, which would become a huge size_t
            // and make at() throw, so max lifts it to 0.
            EXPECT_EQ(config.regionNames.at(static_cast<std::size_t>(std::max(0, a.stateAt(f, c).region))),
                      again.regionNames.at(static_cast<std::size_t>(std::max(0, b.stateAt(f, c).region))));
        }
    }
}

class BadBundleConfigTest : public ::testing::TestWithParam<std::string> {};

TEST_P(BadBundleConfigTest, FailsWithItsOwnError)
{
    try {
        static_cast<void>(BundleConfig::parse(readFixture(std::filesystem::path("bad") / GetParam())));
        FAIL() << "accepted " << GetParam();
    } catch (const Error& e) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. An exception of another type is not caught here and fails the test.
        EXPECT_EQ(std::string(e.what()).rfind("Invalid timeline bundle: ", 0), 0U) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BadBundleConfigTest,
                         ::testing::Values("unknown-region.json", "frame-out-of-range.json",
                                           "keys-not-ascending.json", "sequence-past-end.json",
                                           "unknown-clip.json", "cycle.json", "version.json",
                                           "image-path.json", "region-outside.json", "alpha-range.json",
                                           "matrix-short.json", "both-kinds.json", "huge-frames.json",
                                           "frames-fraction.json", "string-number.json", "no-format.json",
                                           "truncated.json", "not-json.json"),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so the extension and the hyphens are removed:
                             // "unknown-region.json" becomes "unknownregion". The results must
                             // stay unique within the suite.
                             std::string name = info.param.substr(0, info.param.find('.'));
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
} // namespace vesk::engine
