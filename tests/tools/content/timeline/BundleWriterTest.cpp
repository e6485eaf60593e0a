/*
 * Checks the bundle writer in memory, on disk and through its command. Most checks start from the
 * same fixture description: build turns it into a config and atlas pictures, and write stores
 * these as a .tlb file with PNG images. The refusal cases spoil one thing in a fresh description
 * at a time. The command test covers the exit codes and the empty answer for a name that is not
 * its own.
 */
#include "content/timeline/BundleWriter.hpp"

#include "content/timeline/BundleCommand.hpp"

#include "engine/app/Error.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace vesk::content {
namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

BundleDescription loadingDescription()
{
    return BundleDescription::parse(
        readFile(std::filesystem::path(VESK_FIXTURES) / "timeline" / "loading-description.json"));
}

TEST(BundleWriterTest, BakesTweensIntoFrameStates)
{
    const BuiltBundle built = BundleWriter::build(loadingDescription());
    const engine::ClipDef& clip = built.config.timelines.at("loading").clips.at("NowLoading");
    ASSERT_EQ(clip.frameCount, 10);
    // Frames count from 1 and children from 0, so this reads the state of the clip's first child.
    const auto dot = [&](int frame) { return clip.stateAt(frame, 0); };
    EXPECT_DOUBLE_EQ(dot(1).matrix.tx, -40);
    // Frame 5 is four of the nine steps from frame 1 to frame 10, so the dot has covered 4/9 of
    // the 80 units and stands at about -4.44.
    EXPECT_NEAR(dot(5).matrix.tx, -40 + 80.0 * 4 / 9, 1e-9);
    EXPECT_DOUBLE_EQ(dot(10).matrix.tx, 40);
    EXPECT_DOUBLE_EQ(dot(10).alpha, 0.5);
    EXPECT_TRUE(dot(1).visible);
    EXPECT_EQ(clip.children[1].kind, engine::ChildDef::Kind::Clip);
    EXPECT_EQ(clip.children[1].clip, "Digit");
    EXPECT_DOUBLE_EQ(clip.stateAt(3, 1).matrix.ty, 30);
    const engine::ClipDef& digit = built.config.timelines.at("loading").clips.at("Digit");
    // The digit's height is a vertical scale: a tenth on its first frame and full height on its
    // tenth.
    EXPECT_DOUBLE_EQ(digit.stateAt(1, 0).matrix.d, 0.1);
    EXPECT_DOUBLE_EQ(digit.stateAt(10, 0).matrix.d, 1);
}

TEST(BundleWriterTest, DrawsOneAtlasPerScale)
{
    const BuiltBundle built = BundleWriter::build(loadingDescription());
    ASSERT_EQ(built.config.atlases.size(), 2U);
    const engine::AtlasConfig& one = built.config.atlases[0];
    const engine::AtlasConfig& two = built.config.atlases[1];
    EXPECT_EQ(one.image, "loading@1x.png");
    EXPECT_EQ(two.image, "loading@2x.png");
    EXPECT_EQ(two.contentScaleFactor, 2);
    EXPECT_EQ(one.regions.at("dot").width, 16);
    EXPECT_EQ(two.regions.at("dot").width, 32);
    // Regions and pivots are in the pixels of their own atlas, so the centre of the 32 pixel dot
    // is 16 here.
    EXPECT_EQ(two.regions.at("dot").pivotX, 16);
    // The black swatch is opaque black; the disc's corner is transparent, its centre white.
    const AtlasPicture& picture = built.atlases[0];
    // Points at the four bytes of one pixel: y full rows plus x, times 4, with alpha at index 3.
    // The cast comes before the multiplication so that the offset is computed in size_t. The
    // pointer is valid as long as built lives.
    const auto pixel = [&](int x, int y) {
        return picture.rgba.data() + (static_cast<std::size_t>(y) * picture.width + x) * 4;
    };
    const auto& black = one.regions.at("Color0xFF000000");
    // One pixel in from the corner, to read the inside of the swatch and not its edge.
    EXPECT_EQ(pixel(black.x + 1, black.y + 1)[3], 255);
    EXPECT_EQ(pixel(black.x + 1, black.y + 1)[0], 0);
    const auto& disc = one.regions.at("dot");
    EXPECT_EQ(pixel(disc.x, disc.y)[3], 0);
    EXPECT_EQ(pixel(disc.x + 8, disc.y + 8)[0], 255);
}

TEST(BundleWriterTest, WritesABundleFileThatReadsBack)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("vesk-bundle-" + std::to_string(::getpid()));
    const auto file = BundleWriter::write(loadingDescription(), folder);
    EXPECT_EQ(file.filename(), "loading.tlb");
    // The file on disk must parse with the engine's own reader, not just match what the writer
    // held in memory.
    const engine::BundleConfig config = engine::BundleConfig::parse(readFile(file));
    EXPECT_TRUE(config.timelines.at("loading").clips.contains("NowLoading"));
    // A PNG file begins with one non-text byte followed by the letters PNG, so the comparison
    // starts at index 1.
    EXPECT_EQ(readFile(folder / "loading@2x.png").substr(1, 3), "PNG");
    std::filesystem::remove_all(folder);
}

TEST(BundleWriterTest, RefusesInconsistentDescriptions)
{
    BundleDescription unknownArt = loadingDescription();
    unknownArt.timelines["loading"].clips["NowLoading"].children[0].image = "nothing";
    EXPECT_THROW(static_cast<void>(BundleWriter::build(unknownArt)), engine::Error);
    BundleDescription backwards = loadingDescription();
    // Puts the second key on frame 1, the first frame there is, so it can no longer come after the
    // key before it.
    backwards.timelines["loading"].clips["NowLoading"].children[0].keys[1].frame = 1;
    EXPECT_THROW(static_cast<void>(BundleWriter::build(backwards)), engine::Error);
    // This text is valid JSON without the rest of a description; the next one is not JSON at all.
    // Both must end in the same error type.
    EXPECT_THROW(static_cast<void>(BundleDescription::parse("{\"frameRate\": 3}")), engine::Error);
    EXPECT_THROW(static_cast<void>(BundleDescription::parse("[")), engine::Error);
}

TEST(BundleCommandTest, WritesTheBundleOfADescriptionFile)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("vesk-bundle-cmd-" + std::to_string(::getpid()));
    std::string description =
        (std::filesystem::path(VESK_FIXTURES) / "timeline" / "loading-description.json").string();
    std::string out = folder.string();
    std::string name = "bundle";
    // The arguments are raw pointers into the strings above, so those strings must stay alive and
    // unchanged while args is in use.
    std::vector<char*> args{name.data(), description.data(), out.data()};
    std::ostringstream errors;
    EXPECT_EQ(runBundleCommand(args, errors), 0) << errors.str();
    EXPECT_TRUE(std::filesystem::exists(folder / "loading.tlb"));
    EXPECT_TRUE(std::filesystem::exists(folder / "loading@2x.png"));

    std::string junk = (std::filesystem::path(VESK_FIXTURES) / "timeline" / "bad" / "not-json.json").string();
    args[1] = junk.data();
    EXPECT_EQ(runBundleCommand(args, errors), 1);
    // With the output folder cut off, the command answers 2 for wrong usage, as opposed to 1 for a
    // description it cannot use.
    EXPECT_EQ(runBundleCommand(std::span(args).first(2), errors), 2);
    std::string other = "json2amf";
    args[0] = other.data();
    // An empty result means the name belongs to another command, which no exit code could say.
    EXPECT_EQ(runBundleCommand(args, errors), std::nullopt);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vesk::content
