/*
 * Checks which addresses an AssetUrlLoader accepts and how it answers them. SetUp() creates an app
 * folder, a storage folder and a file beside both, so a path that climbs out of either folder
 * would reach a file that really exists. loader() ties the object under test to a juggler, so its
 * answers wait until a test advances time. One test runs a table of addresses through the two
 * lookup methods; the other performs actual loads.
 */
#include "vesk/common/display/AssetUrlLoader.hpp"

#include "engine/display/Juggler.hpp"
#include "support/SspjResources.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

namespace vesk::common {
namespace {

class AssetUrlLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "app/img");
        std::filesystem::create_directories(dir / "storage");
        vesk::testing::writeBytes(dir / "app/img/a.png", "A");
        vesk::testing::writeBytes(dir / "storage/b.png", "B");
        vesk::testing::writeBytes(dir / "outside.png", "X");
    }

    AssetUrlLoader loader() const
    {
        // The null argument leaves the loader without an HTTP client, so even an accepted remote
        // address yields no bytes.
        return AssetUrlLoader({dir / "app", dir / "storage", "game.example"}, nullptr,
                              [this](std::function<void()> f, double ms) {
                                  // loader() is const, which makes the member const here. The
                                  // juggler object itself is not const, so the cast is well
                                  // defined.
                                  const_cast<engine::Juggler&>(juggler).delayCall(std::move(f), ms / 1000);
                              });
    }

    vesk::testing::TempDirectory dir{"vesk-asset-url"};
    engine::Juggler juggler;
};

TEST_F(AssetUrlLoaderTest, OnlyTheApplicationsPlacesAndTheServersHostAreAllowed)
{
    const std::string root = dir.path().string();
    struct Case {
        std::string url;
        std::optional<std::string> local;
        bool remote;
    };
    const std::vector<Case> cases{
        {"app:/img/a.png", root + "/app/img/a.png", false},
        {"app:img/a.png?v=2", root + "/app/img/a.png", false},
        {"app:/../outside.png", std::nullopt, false},
        {"app:/img/%2e%2e/%2e%2e/outside.png", std::nullopt, false},
        {"app-storage:/b.png", root + "/storage/b.png", false},
        {"file://" + root + "/app/img/a.png", root + "/app/img/a.png", false},
        {"file://localhost" + root + "/storage/b.png", root + "/storage/b.png", false},
        {"file://" + root + "/outside.png", std::nullopt, false},
        {"file://" + root + "/app/../outside.png", std::nullopt, false},
        {"file:///etc/passwd", std::nullopt, false},
        {"file://other/x.png", std::nullopt, false},
        {"https://game.example/banner/1.png", std::nullopt, true},
        {"HTTPS://GAME.example:8443/b.png", std::nullopt, true},
        {"https://game.example@evil.example/b.png", std::nullopt, false},
        {"https://evil.example/b.png", std::nullopt, false},
        {"https://game.example.evil.example/b.png", std::nullopt, false},
        {"http://game.example/b.png", std::nullopt, false},
        {"ftp://game.example/b.png", std::nullopt, false},
        {"img/a.png", std::nullopt, false},
    };
    const AssetUrlLoader urls = loader();
    for (const Case& c : cases) {
        const auto local = urls.localFile(c.url);
        // Both sides are made canonical, so a symbolic link in the temporary directory's path does
        // not make equal files differ.
        EXPECT_EQ(local ? std::optional(std::filesystem::weakly_canonical(*local).string()) : std::nullopt,
                  c.local ? std::optional(std::filesystem::weakly_canonical(*c.local).string())
                          : std::nullopt)
            << c.url;
        EXPECT_EQ(urls.allowedRemote(c.url), c.remote) << c.url;
    }
}

TEST_F(AssetUrlLoaderTest, LocalFilesAnswerLaterAndRefusalsFetchNothing)
{
    const AssetUrlLoader urls = loader();
    std::vector<UrlLoadResult> results;
    urls.load("app:/img/a.png", [&](UrlLoadResult r) { results.push_back(std::move(r)); });
    urls.load("https://game.example/x.png", [&](UrlLoadResult r) { results.push_back(std::move(r)); });
    urls.load("file://" + (dir / "outside.png").string(),
              [&](UrlLoadResult r) { results.push_back(std::move(r)); });
    // No callback may run inside load() itself, not even for a refused address.
    EXPECT_TRUE(results.empty());
    juggler.advanceTime(0.01);
    // Stops the test before the indexing below if an answer is missing. Results are expected in
    // the order of the calls.
    ASSERT_EQ(results.size(), 3U);
    ASSERT_TRUE(results[0].bytes);
    EXPECT_EQ(std::string(results[0].bytes->begin(), results[0].bytes->end()), "A");
    EXPECT_FALSE(results[1].bytes) << "no HTTP client: refused";
    EXPECT_FALSE(results[2].bytes);
    // rfind with position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(results[2].error.rfind("address refused: ", 0), 0U);
}

} // namespace
} // namespace vesk::common
