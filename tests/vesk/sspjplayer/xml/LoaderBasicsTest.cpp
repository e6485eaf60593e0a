/*
 * Checks the small pieces that loading is built on: job counting, option copies, names of
 * compressed files and XML parsing. None of it reads a file.
 */
#include "vesk/sspjplayer/util/AltCompressionAlgorithm.hpp"
#include "vesk/sspjplayer/util/JobManager.hpp"
#include "vesk/sspjplayer/xml/LoaderOptions.hpp"
#include "vesk/sspjplayer/xml/SspjLoader.hpp"

#include "engine/app/Error.hpp"

#include <gtest/gtest.h>

namespace vesk::sspjplayer {
namespace {

TEST(JobManagerTest, CountsJobsAndNeverCompletesAfterAFailure)
{
    JobManager jobs;
    int completes = 0;
    std::vector<std::string> failed;
    const auto c = jobs.addEventListener(JobManager::COMPLETE, [&](engine::Event&) { ++completes; });
    const auto f = jobs.addEventListener(
        JobManager::FAILED, [&](engine::Event& e) { failed.push_back(*e.dataAs<std::string>()); });
    // A manager with no jobs counts as complete, though no event has been sent.
    EXPECT_TRUE(jobs.isComplete());
    EXPECT_EQ(jobs.add("first"), 0);
    EXPECT_EQ(jobs.add("second"), 1);
    jobs.done(0);
    EXPECT_EQ(completes, 0);
    jobs.done(0);
    EXPECT_EQ(completes, 1) << "any id counts";
    // Ids keep rising after a completed batch and do not start again at 0.
    EXPECT_EQ(jobs.add("third"), 2);
    jobs.fail(2);
    EXPECT_EQ(failed, (std::vector<std::string>{"third"}));
    // The failed job leaves the manager incomplete, and its name travels as the event data.
    EXPECT_FALSE(jobs.isComplete());
}

TEST(LoaderOptionsTest, CopiesShareTheirPartsAndNarrowTheTargets)
{
    LoaderOptions base(AltCompressionAlgorithm::NATIVE_LZ4);
    EXPECT_EQ(*base.textureOptions(), engine::TextureOptions{});
    EXPECT_EQ(base.targetAnimes(), nullptr);
    base.setReplaceCellMaps(std::make_shared<const LoaderOptions::ReplaceTable>(
        LoaderOptions::ReplaceTable{{"head", "/avatar/image/x.rqz"}}));
    base.setNativePathResolver([](const std::string& p) { return "res/" + p; });

    const auto narrowed = base.withTargetAnimes({"b", "a"});
    EXPECT_EQ(*narrowed->targetAnimes(), (std::vector<std::string>{"b", "a"}));
    // Compares the pointers, not the contents: the copy refers to the same options object as its
    // source.
    EXPECT_EQ(narrowed->textureOptions(), base.textureOptions());
    EXPECT_EQ(narrowed->replaceCellMaps(), base.replaceCellMaps());
    EXPECT_EQ(narrowed->nativePathResolver()("x"), "res/x");
    EXPECT_EQ(narrowed->compressionAlgorithm(), "nativeLz4");
    EXPECT_EQ(base.targetAnimes(), nullptr);
    // An empty list stays an empty list and is not turned into null, which is what options without
    // any narrowing return.
    EXPECT_TRUE(base.withTargetAnimes({})->targetAnimes()->empty());
    EXPECT_EQ(narrowed->clone()->targetAnimes(), narrowed->targetAnimes());
}

TEST(SspjLoaderTest, CompressedNamesAndModes)
{
    const LoaderOptions native(AltCompressionAlgorithm::NATIVE_LZ4);
    const LoaderOptions plain;
    EXPECT_EQ(SspjLoader::makeCompressedFileUrl("a/b.ssae", &native), "a/b.ssaez");
    // A name that already has the ending is left as it is, so applying the function twice does no
    // harm.
    EXPECT_EQ(SspjLoader::makeCompressedFileUrl("a/b.ssaez", &native), "a/b.ssaez");
    EXPECT_EQ(SspjLoader::makeCompressedFileUrl("a/b.ssae", &plain), "a/b.ssae");
    // Null options behave like plain ones, with no native compression.
    EXPECT_EQ(SspjLoader::makeCompressedFileUrl("a/b.ssae", nullptr), "a/b.ssae");
    EXPECT_TRUE(SspjLoader::checkNativeAlgorithm(&native));
    EXPECT_FALSE(SspjLoader::checkNativeAlgorithm(&plain));
    EXPECT_FALSE(SspjLoader::checkNativeAlgorithm(nullptr));
}

TEST(SspjLoaderTest, MalformedXmlIsRefused)
{
    EXPECT_TRUE(SspjLoader::loadXML("<a><b> x </b></a>"));
    // The blanks around x are trimmed while parsing. The text is copied into a string because the
    // document is gone at the end of this expression.
    EXPECT_EQ(
        std::string(SspjLoader::loadXML("<a><b> x </b></a>")->document_element().child("b").text().get()),
        "x");
    EXPECT_THROW((void)SspjLoader::loadXML("<a><b></a>"), engine::Error);
    // Empty input counts as malformed and throws; it does not yield an empty document.
    EXPECT_THROW((void)SspjLoader::loadXML(""), engine::Error);
}

} // namespace
} // namespace vesk::sspjplayer
