/*
 * Checks the layered asset store in two ways: a shared typed contract suite runs over an adapter
 * that builds roots and children, and separate tests cover naming, progress, file kinds, failures,
 * purging, disposal and loss of the graphics context. The loading tests make files through
 * AssetFiles, queue them by name and call loadQueue(); the load then moves on as the rig is
 * driven, to the end by finish() or in steps by deliverOne() and timers.advance(). A root is given
 * the rig's services, while a child is built from its parent alone. Errors raised on the way
 * gather in rig.errors.
 */
#include "vesk/common/display/LayeredAssets.hpp"

#include "vesk/sspjplayer/data/Project.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/TextureAtlas.hpp"

#include "support/AssetsContract.hpp"
#include "support/TempDirectory.hpp"
#include "vesk/common/display/AssetTestSupport.hpp"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <fstream>

namespace vesk::testing {
namespace {

using common::CustomAssetManager;
using common::LayeredAssets;

// Adapter for the typed contract suite, which gets its stores from here as plain IAssets pointers.
// The rig is shared by the roots made from one environment, so finishLoads() drives them all.
class LayeredAssetsEnv {
public:
    std::shared_ptr<common::IAssets> makeRoot()
    {
        auto root = std::make_shared<LayeredAssets>(nullptr, rig.services());
        // The file helpers below already return the path to load, so the resolver passes the text
        // through unchanged.
        root->setPathResolver([](const std::string& path) { return std::filesystem::path(path); });
        return root;
    }
    std::shared_ptr<common::IAssets> makeChild(const std::shared_ptr<common::IAssets>& parent)
    {
        return std::make_shared<LayeredAssets>(parent);
    }
    std::string textureFile(const std::string& path)
    {
        // Swaps the last four characters for the packed type: img/a.png becomes img/a.rqz. The
        // path must therefore end in a dot and a three-letter extension.
        return files.rqz(path.substr(0, path.size() - 4) + ".rqz");
    }
    std::string xmlFile(const std::string& path, const std::string& xml) { return files.raw(path, xml); }
    std::string missingFile(const std::string& path) { return files.path(path); }
    common::IAssets::ProjectPtr makeProject() { return std::make_shared<sspjplayer::Project>("p.sspj"); }
    void finishLoads() { rig.finish(); }
    std::vector<std::string> raisedErrors() { return rig.errors; }

    AssetTestRig rig;
    AssetFiles files;
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Layered, AssetsContractTest, ::testing::Types<LayeredAssetsEnv>);

namespace {

TEST(AssetNamingTest, LeftmostShortestNameWithoutExtensionOrQuery)
{
    // The query goes first, even when it holds a slash: a/b.c.d?x=1/2 is cut to a/b.c.d, the
    // folder is dropped, and only the last extension comes off, which leaves b.c. Percent codes
    // are decoded, and a backslash separates folders just as a slash does.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"common/background/bg_ui_001.jpg", "bg_ui_001"},
        {"font/powerFont.fntz", "powerFont"},
        {"a/b.c.d?x=1/2", "b.c"},
        {"dir/name", "name"},
        {"my%20file.png", "my file"},
        {"back\\slash.xml", "slash"},
        {"http://host/p/img.png?v=3", "img"},
    };
    for (const auto& [text, name] : cases) {
        EXPECT_EQ(CustomAssetManager::getName(CustomAssetManager::Asset{text}), name) << text;
    }
    EXPECT_EQ(CustomAssetManager::getName(CustomAssetManager::Asset{std::filesystem::path("/x/se_001.mp3")}),
              "se_001");
    EXPECT_EQ(CustomAssetManager::getExtension("a/b.c.d?x=1/2"), "d");

    // Gives the error text, or an empty string when nothing was thrown, so a missing throw shows
    // up as a mismatch below.
    const auto message = [](const CustomAssetManager::Asset& asset) {
        try {
            (void)CustomAssetManager::getName(asset);
        } catch (const engine::Error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message(std::string()), "Cannot extract names for objects of type 'String'");
    EXPECT_EQ(message(std::string("dir/")), "Could not extract name from String 'dir/'");
}

class LayeredAssetsTest : public ::testing::Test {
protected:
    std::shared_ptr<LayeredAssets> root() { return std::make_shared<LayeredAssets>(nullptr, rig.services()); }

    // Loads the queue by hand and gives each progress value with the clock time it came at.
    std::vector<std::pair<double, double>> load(common::IAssets& assets)
    {
        std::vector<std::pair<double, double>> progress;
        assets.loadQueue([&](double ratio) { progress.emplace_back(ratio, rig.timers.now()); });
        // The load has to end before this method returns, because the progress callback holds a
        // reference to the local vector.
        rig.finish();
        return progress;
    }

    static std::vector<double> ratios(const std::vector<std::pair<double, double>>& progress)
    {
        std::vector<double> out;
        for (const auto& [ratio, time] : progress) {
            out.push_back(ratio);
        }
        return out;
    }

    AssetTestRig rig;
    AssetFiles files;
};

// Two 2 by 2 areas side by side. The image is named sheet.png, but the tests supply sheet.rqz: the
// texture is found by the name sheet, not by its extension.
constexpr const char* kAtlasXml = R"(<TextureAtlas imagePath="sheet.png">
  <SubTexture name="btn_ok" x="0" y="0" width="2" height="2"/>
  <SubTexture name="btn_cancel" x="2" y="0" width="2" height="2"/>
</TextureAtlas>)";

TEST_F(LayeredAssetsTest, ProgressRisesPerFileThenThroughTheXmlPhase)
{
    struct Case {
        std::vector<std::string> files;
        std::vector<double> expected;
    };
    // The files share the first 0.9 equally and the XML phase has the last 0.1. One file gives 0.9
    // at once; three files give 0.9 / 3 = 0.3 each, and the one XML document then adds a stop at
    // 0.95 before 1.0.
    const std::vector<Case> cases = {
        {{files.rqz("one.rqz")}, {0.9, 1.0}},
        {{files.rqz("a.rqz"), files.rqz("sheet.rqz"), files.raw("sheet.xml", kAtlasXml)},
         {0.3, 0.6, 0.9, 0.95, 1.0}},
    };
    for (const auto& c : cases) {
        auto assets = root();
        for (const auto& file : c.files) {
            assets->enqueueWithName(std::filesystem::path(file), CustomAssetManager::getName(file));
        }
        const auto progress = load(*assets);
        const auto values = ratios(progress);
        ASSERT_EQ(values.size(), c.expected.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_NEAR(values[i], c.expected[i], 1e-9) << i;
        }
        // Index size - 1 is the report for the last file, so this measures the clock from there to
        // the final 1.0. The closing phase must be spread over timer steps, not run in one go.
        EXPECT_GE(progress.back().second - progress[c.files.size() - 1].second, 2.0);
    }
    EXPECT_TRUE(rig.errors.empty());
}

TEST_F(LayeredAssetsTest, EachFileKindFillsItsStore)
{
    auto parent = root();
    auto assets = std::make_shared<LayeredAssets>(parent);
    const std::string font = R"(<font><info face="power" size="20"/><common lineHeight="20" base="16"/>
      <pages><page id="0" file="powerFont.png"/></pages>
      <chars count="1"><char id="48" x="0" y="0" width="2" height="2" xoffset="0" yoffset="0" xadvance="2" page="0"/></chars></font>)";
    // The font description is queued ahead of its page picture, so the font can only be built once
    // both are in. The JSON text starts with a byte order mark and blank lines, which must be
    // skipped, and bg.JPG checks that the case of an extension does not matter.
    const std::vector<std::string> enqueued = {
        files.rqz("sheet.rqz"),
        files.raw("sheet.xml", kAtlasXml),
        files.z("font/powerFont.fntz", font),
        files.rqz("font/powerFont.rqz"),
        files.z("text/config.txtz", "\xEF\xBB\xBF\n\r\n  {\"a\": [1, 2]}"),
        files.z("particle/spark.pexz", "<particleEmitterConfig/>"),
        files.raw("bg.JPG", "not decoded"),
        files.raw("photo.jpeg", "not decoded"),
        files.raw("se.mp3", "ID3"),
        files.rqz("big.rqz", 8, 4, 2),
    };
    for (const auto& file : enqueued) {
        assets->enqueueWithName(std::filesystem::path(file), CustomAssetManager::getName(file));
    }
    const auto progress = ratios(load(*assets));
    EXPECT_EQ(progress.back(), 1.0);
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(rig.errors.empty()) << rig.errors.front();

    ASSERT_NE(assets->assetManager().getTextureAtlas("sheet"), nullptr);
    EXPECT_NE(assets->getTexture("btn_ok"), nullptr);
    EXPECT_EQ(assets->getTextures("btn_").size(), 2u);
    // The list is sorted by name, not by place in the XML: btn_cancel, at x = 2, comes before
    // btn_ok, at x = 0.
    EXPECT_EQ(assets->getTextures("btn_")[0]->region().x, 2.0F);
    EXPECT_TRUE(rig.fonts.contains("powerFont"));
    // The font takes over its page picture and its description, so neither stays behind under the
    // shared name.
    EXPECT_EQ(assets->assetManager().getTexture("powerFont"), nullptr);
    EXPECT_EQ(assets->getXml("powerFont"), nullptr);
    const auto config = assets->getObjectAs<nlohmann::json>("config");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ((*config)["a"][1], 2);
    ASSERT_NE(assets->getXml("spark"), nullptr);
    EXPECT_STREQ(assets->getXml("spark")->document_element().name(), "particleEmitterConfig");
    EXPECT_NE(assets->getByteArray("bg"), nullptr);
    EXPECT_NE(assets->getByteArray("photo"), nullptr);
    EXPECT_NE(assets->getSound("se"), nullptr);
    const auto big = assets->getTexture("big");
    ASSERT_NE(big, nullptr);
    // The arguments 8, 4, 2 come out as 8 / 2 = 4 wide and 4 / 2 = 2 high: the texture reports its
    // size after scaling.
    EXPECT_EQ(big->width(), 4.0F);
    EXPECT_EQ(big->height(), 2.0F);
    // What a child loads stays in the child; lookups go up to the parent, never down.
    EXPECT_EQ(parent->getTexture("big"), nullptr);
}

TEST_F(LayeredAssetsTest, FailedFilesFinishTheirElementThenRaise)
{
    auto assets = root();
    const std::string refused = files.rqz("refused.rqz");
    rig.loader->refused.insert(refused);
    const std::string busy = files.rqz("errno.rqz");
    rig.loader->errnos[busy] = 5;
    // Five ways to fail: a file that is not there, one the loader refuses, one that ends in a
    // system error, a type with no handler, and XML that does not parse. Each must still count
    // towards progress, or the load would never reach 1.0.
    const std::vector<std::string> enqueued = {files.path("gone.rqz"), refused, busy,
                                               files.raw("anim.gif", "GIF89a"),
                                               files.z("bad.xmlz", "<unclosed")};
    std::vector<std::string> ioErrors;
    auto handle = assets->assetManager().addEventListener("ioError", [&](engine::Event& event) {
        ioErrors.push_back(std::any_cast<std::string>(event.data()));
    });
    std::vector<std::string> parseErrors;
    auto parseHandle = assets->assetManager().addEventListener("parseError", [&](engine::Event& event) {
        parseErrors.push_back(std::any_cast<std::string>(event.data()));
    });
    for (const auto& file : enqueued) {
        assets->enqueueWithName(std::filesystem::path(file), CustomAssetManager::getName(file));
    }
    std::vector<double> progress;
    assets->loadQueue([&](double ratio) { progress.push_back(ratio); });
    rig.finish();
    // Sorted so that the check below does not depend on the order in which the errors were raised.
    std::sort(rig.errors.begin(), rig.errors.end());
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0), 1);
    // The event carries the whole path, while the raised message has only the file name. The
    // unsupported type is raised without an ioError.
    EXPECT_EQ(ioErrors, (std::vector<std::string>{files.path("gone.rqz"), refused, busy}));
    // A parse failure is told by asset name and adds nothing to the raised errors, which is why
    // the list below has four entries for five files.
    EXPECT_EQ(parseErrors, std::vector<std::string>{"bad"});
    EXPECT_EQ(rig.errors, (std::vector<std::string>{"File load error: errno.rqz", "File load error: gone.rqz",
                                                    "File load error: refused.rqz",
                                                    "Unsupported file type: " + files.path("anim.gif")}));
}

TEST_F(LayeredAssetsTest, PurgeMidLoadStopsProgressAndALaterLoadStartsFresh)
{
    auto assets = root();
    assets->enqueueWithName(std::filesystem::path(files.rqz("a.rqz")), "a");
    assets->enqueueWithName(std::filesystem::path(files.rqz("b.rqz")), "b");
    std::vector<double> progress;
    assets->loadQueue([&](double ratio) { progress.push_back(ratio); });
    // Exactly one of the two files arrives before the purge, which puts progress at 0.9 / 2 =
    // 0.45.
    ASSERT_TRUE(rig.loader->deliverOne(rig.errors));
    assets->assetManager().purge();
    rig.finish();
    // The second file may still arrive after the purge, but it must neither report progress nor be
    // stored.
    EXPECT_EQ(progress, std::vector<double>{0.45});
    EXPECT_EQ(assets->getTexture("b"), nullptr);
    EXPECT_FALSE(assets->assetManager().isLoading());

    assets->enqueueWithName(std::filesystem::path(files.rqz("c.rqz")), "c");
    progress.clear();
    assets->loadQueue([&](double ratio) { progress.push_back(ratio); });
    rig.finish();
    EXPECT_EQ(progress, (std::vector<double>{0.9, 1.0}));
    EXPECT_NE(assets->getTexture("c"), nullptr);
}

TEST_F(LayeredAssetsTest, NamesComeFromTheUnresolvedPathAndAResolvedTextLoads)
{
    auto assets = root();
    const std::string file = files.z("particle/attack.xmlz", "<particle/>");
    // The resolver adds a z, so particle/attack.xml loads particle/attack.xmlz. It is set on the
    // root only, and the child has to reach it through its parent.
    assets->setPathResolver(
        [&](const std::string& path) { return std::filesystem::path(files.path(path + "z")); });
    auto child = std::make_shared<LayeredAssets>(assets);
    EXPECT_EQ(child->enqueueWithName(std::string("particle/attack.xml")), "attack");
    load(*child);
    ASSERT_NE(child->getXml("attack"), nullptr);
    EXPECT_EQ(rig.loader->started, 1);
}

TEST_F(LayeredAssetsTest, DisposeTracesPurgesOnceAndLeavesTheParent)
{
    auto parent = root();
    parent->enqueueWithName(std::filesystem::path(files.rqz("kept.rqz")), "kept");
    load(*parent);
    auto child = std::make_shared<LayeredAssets>(parent);
    child->debugName = "battleBG";
    child->enqueueWithName(std::filesystem::path(files.rqz("mine.rqz")), "mine");
    load(*child);
    const auto project = std::make_shared<sspjplayer::Project>("x.sspj");
    child->addProject("x", project);
    // Drops the lines traced by the setup, so that the count below covers the two dispose() calls
    // alone.
    rig.traces.clear();
    child->dispose();
    child->dispose();
    ASSERT_FALSE(rig.traces.empty());
    EXPECT_EQ(std::count(rig.traces.begin(), rig.traces.end(),
                         "LayeredAssets#dispose(), layerNum: 1 , debugName: battleBG"),
              1);
    EXPECT_EQ(child->getTexture("mine"), nullptr);
    EXPECT_EQ(child->getProject("x"), nullptr);
    // Still found, because the child looks it up in the parent, which the disposal left alone.
    EXPECT_NE(child->getTexture("kept"), nullptr);
}

TEST_F(LayeredAssetsTest, ContextLossWaitsThenRestoresTexturesInPlace)
{
    auto assets = root();
    assets->enqueueWithName(std::filesystem::path(files.rqz("a.rqz")), "a");
    // Set before the load starts: the file is delivered, but no texture can be made while the
    // context is gone, so the load has to wait and report nothing.
    rig.lost = true;
    std::vector<double> progress;
    assets->loadQueue([&](double ratio) { progress.push_back(ratio); });
    rig.loader->deliverOne(rig.errors);
    rig.timers.advance(1.0, rig.errors);
    rig.timers.advance(1.0, rig.errors);
    EXPECT_TRUE(progress.empty());
    rig.lost = false;
    rig.finish();
    ASSERT_EQ(progress.back(), 1.0);
    const auto texture = assets->getTexture("a");
    ASSERT_NE(texture, nullptr);

    int restored = 0;
    auto handle =
        assets->assetManager().addEventListener("texturesRestored", [&](engine::Event&) { ++restored; });
    rig.gl.renderer->simulateContextLoss();
    rig.finish();
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(assets->assetManager().lostTextures(), 1);
    EXPECT_EQ(assets->assetManager().restoredTextures(), 1);
    // The same object, not an equal one: images that already hold the texture need no update after
    // the restore.
    EXPECT_EQ(assets->getTexture("a"), texture);
}

} // namespace
} // namespace vesk::testing
