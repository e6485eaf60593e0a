/*
 * Drives the advert picture viewer on a stage with a loader whose requests stay open until the
 * test answers them. The fixture installs asset services that run their timeouts on a Juggler, so
 * delayed work waits until a test advances time. shown() puts a viewer on the stage and counts its
 * removals. The tests then answer the load with a picture or an error and check whether the viewer
 * stays or leaves and is disposed.
 */
#include "vesk/common/display/ADImageViewer.hpp"

#include "vesk/common/display/CustomImageLoader.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/GlTestContext.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"

#include <gtest/gtest.h>

#include <deque>

namespace vesk::common {
namespace {

// Holds every load until the test answers it.
class HeldLoader : public IRawFileLoader {
public:
    void load(const std::string& path, int /*type*/, Completion done) override
    {
        paths.push_back(path);
        pending.push_back(std::move(done));
    }
    // Completes the oldest held load, so one must be pending. Zero gives an 8 by 8 picture of 8 *
    // 8 * 4 = 256 bytes; another number is passed on as the error, with no pixels.
    void answer(int errorNumber)
    {
        RawLoadResult result;
        result.errorNumber = errorNumber;
        if (errorNumber == 0) {
            result.width = result.height = 8;
            result.data.assign(8 * 8 * 4, 0x80);
        }
        // The completion leaves the queue before it runs, so it may start another load without
        // disturbing the entry being answered.
        auto done = std::move(pending.front());
        pending.pop_front();
        done(std::move(result));
    }
    std::vector<std::string> paths;
    std::deque<Completion> pending;
};

class ADImageViewerTest : public ::testing::Test {
protected:
    ADImageViewerTest()
    {
        const std::filesystem::path dir = ::testing::TempDir();
        utils::AssetUtil::setDirectories({dir / "adverts", dir / "app", dir / "pkg", "1.0.0"});
        utils::AssetUtil::initNativeResDir();
        AssetServices services;
        services.loader = loader;
        services.setTimeout = [this](std::function<void()> f, double ms) {
            // Timeouts come in milliseconds and delayCall takes seconds: 1 ms becomes 0.001.
            juggler.delayCall(std::move(f), ms / 1000);
        };
        services.makeTexture = [this](const BGRATextureData& p) {
            return engine::Texture::fromBgra(*gl.renderer, p.data, p.width, p.height,
                                             static_cast<float>(p.scale));
        };
        services.contextLost = [] { return false; };
        services.trace = [](const std::string&) {};
        CustomImageLoader::installServices(services);
    }
    // The installed lambdas capture this fixture, so empty services replace them before its
    // members are destroyed.
    ~ADImageViewerTest() override { CustomImageLoader::installServices({}); }

    std::shared_ptr<ADImageViewer> shown(const std::string& name)
    {
        auto viewer = std::make_shared<ADImageViewer>(name);
        // The handle is kept in a member so that it outlives this call; a second shown()
        // overwrites it.
        removed = viewer->addEventListener(engine::DisplayObject::REMOVED_FROM_STAGE,
                                           [this](engine::Event&) { ++removals; });
        stage->addChild(viewer);
        // Validating by hand applies pending changes without a frame, first for the viewer and
        // then for the image it may have created. The load is expected to have started by the time
        // this returns.
        viewer->validate();
        if (viewer->image()) {
            viewer->image()->validate();
        }
        return viewer;
    }

    engine::testing::GlTestContext gl{64, 64};
    engine::Juggler juggler;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(640, 1136);
    std::shared_ptr<HeldLoader> loader = std::make_shared<HeldLoader>();
    engine::ListenerHandle removed;
    int removals = 0;
};

TEST_F(ADImageViewerTest, ShowsThePictureUntilATap)
{
    auto viewer = shown("ad_spring");
    ASSERT_EQ(loader->paths.size(), 1U);
    EXPECT_EQ(loader->paths[0], utils::AssetUtil::resDir() + "/common/image/ad/ad_spring.jpg");
    loader->answer(0);
    viewer->image()->validate();
    EXPECT_TRUE(viewer->image()->isLoaded());
    // Began alone must close the viewer; no Ended follows before the checks.
    stage->touchAt(1, engine::TouchPhase::Began, {4, 4});
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(viewer->parent(), nullptr);
    EXPECT_TRUE(viewer->disposed());
}

TEST_F(ADImageViewerTest, AMissingOrRefusedPictureRemovesTheViewerWithoutATap)
{
    for (const char* name : {"gone", "../../../secret"}) {
        // Both rounds share this counter. The loader's queue needs no reset, since the first round
        // answers whatever it holds.
        removals = 0;
        auto viewer = shown(name);
        // A refused name never reaches the loader; a missing file fails there.
        if (!loader->pending.empty()) {
            EXPECT_EQ(loader->paths.back().find("/../"), std::string::npos) << loader->paths.back();
            try {
                loader->answer(2);
            } catch (const engine::Error&) {
                // The image control also reports the failed file to the error handler.
            }
        }
        // Runs the calls that are due within 1 ms before the removal is checked.
        juggler.advanceTime(0.001);
        EXPECT_EQ(removals, 1) << name;
        EXPECT_TRUE(viewer->disposed());
    }
}

} // namespace
} // namespace vesk::common
