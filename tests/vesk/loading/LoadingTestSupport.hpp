#pragma once
// A small loading-animation bundle in a temporary package tree: a black swatch and a white dot
// whose centre is the origin of the "NowLoading" and "Downloading" clips, with an RQZ atlas.

#include "vesk/common/timeline/RqzAtlasLookup.hpp"
#include "vesk/loading/LoadingLayer.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/display/Juggler.hpp"
#include "engine/display/Stage.hpp"
#include "native/nativeutil/RqzContainer.hpp"

#include "support/SspjResources.hpp"
#include "support/TempDirectory.hpp"
#include "vesk/common/display/AssetTestSupport.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::testing {

inline const char* const LOADING_BUNDLE_JSON = R"({"format": "vesk-timeline-bundle", "version": 1,
 "frameRate": 10,
 "atlases": [{"image": "loading.png", "scale": 1, "contentScaleFactor": 1, "width": 32, "height": 16,
   "regions": {"Color0xFF000000": {"x": 4, "y": 4, "w": 4, "h": 4},
               "dot": {"x": 16, "y": 0, "w": 16, "h": 16, "pivotX": 8, "pivotY": 8}}}],
 "timelines": {"loading": {"regions": ["Color0xFF000000"], "clips": {
   "NowLoading": {"frames": 4, "children": [{"name": "dot_mc", "image": "dot", "keys": [
     {"frame": 1, "matrix": [1, 0, 0, 1, 0, 0]}, {"frame": 3, "matrix": [2, 0, 0, 2, 0, 0]}]}]},
   "Downloading": {"frames": 2, "children": [{"name": "bar_mc", "image": "dot", "keys": [
     {"frame": 1, "matrix": [4, 0, 0, 1, 0, 0]}]}]}}}}})";

// The package tree with the bundle, the overlay services over a hand-driven scheduler, and a
// white stage of design size.
class LoadingHarness : public ::testing::Test {
protected:
    void SetUp() override
    {
        utils::AssetUtil::setDirectories(
            {.storage = dir / "storage", .application = dir / "app", .packageOverride = dir / "pkg"});
        utils::AssetUtil::initNativePkgDir();
        writeBundle();
        stage->setColor(0xFFFFFF);
        loading::LoadingLayer::Services services;
        services.juggler = &juggler;
        services.atlasLookup = common::RqzAtlasLookup::make(*rig.gl.renderer, rig.services());
        services.stage = stage;
        services.report = [this](const std::string& line) { reports.push_back(line); };
        loading::LoadingLayer::installServices(std::move(services));
    }
    void TearDown() override
    {
        loading::LoadingLayer::shutdown();
        loading::LoadingLayer::installServices({});
    }

    void writeBundle()
    {
        const auto folder = dir / "pkg" / "loading";
        writeBytes(folder / "loading.tlb", LOADING_BUNDLE_JSON);
        std::vector<std::uint8_t> bgra(32 * 16 * 4, 0);
        for (std::size_t pixel = 0; pixel < 32 * 16; ++pixel) {
            const bool white = pixel % 32 >= 16;
            bgra[pixel * 4] = bgra[pixel * 4 + 1] = bgra[pixel * 4 + 2] = white ? 255 : 0;
            bgra[pixel * 4 + 3] = 255;
        }
        const auto rqz = native::RqzContainer::write(bgra, 32, 16, 1);
        writeBytes(folder / "loading.rqz", std::string(rqz.begin(), rqz.end()));
    }

    // Steps frames and delivers native loads until `done` holds, at most 60 frames.
    template <typename Done>
    bool stepUntil(Done done)
    {
        for (int frame = 0; frame < 60 && !done(); ++frame) {
            rig.finish();
            juggler.advanceTime(1.0 / 60);
        }
        return done();
    }

    // The bundle read through the overlay's own load.
    loading::LoadingLayer::Bundle loadBundle()
    {
        loading::LoadingLayer::Bundle bundle;
        bool called = false;
        loading::LoadingLayer::load([&](const loading::LoadingLayer::Bundle& b) {
            bundle = b;
            called = true;
        });
        EXPECT_TRUE(stepUntil([&] { return called; }));
        EXPECT_NE(bundle, nullptr) << (reports.empty() ? "no report" : reports.front());
        return bundle;
    }

    TempDirectory dir{"loading"};
    AssetTestRig rig;
    engine::Juggler juggler;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    std::vector<std::string> reports;
};

} // namespace vesk::testing
