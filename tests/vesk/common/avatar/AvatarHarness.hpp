#pragma once
// The avatar test rig: the sample avatar scene in a temporary resource directory, the real native
// loader with every read recorded, and the base project on a texture backend that counts the
// textures alive.

#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/model/data/ClothesItem.hpp"
#include "vesk/sspjplayer/util/AltCompressionAlgorithm.hpp"

#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/app/FrameLoop.hpp"
#include "engine/display/Juggler.hpp"

#include "engine/display/GlTestContext.hpp"
#include "support/AvatarScene.hpp"
#include "support/RecordingNativeExtension.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vesk::testing {

class AvatarHarness : public ::testing::Test {
protected:
    AvatarHarness()
    {
        utils::AssetUtil::setDirectories({.storage = dir.path()});
        utils::AssetUtil::initNativeResDir();
        EXPECT_EQ(bridge.asyncLoaderInit(4), 0);
        avatar::writePictures(res());
        auto ctx = std::make_shared<sspjplayer::LoaderContext>();
        ctx->nativeUtil = &bridge;
        ctx->juggler = &juggler;
        ctx->textures = &textures;
        ctx->log = [this](const std::string& line) { trace.push_back(line); };
        context = ctx;
    }

    [[nodiscard]] std::filesystem::path res() const { return dir.path() / "res"; }
    void writePicture(const std::string& relative, const std::string& map) const
    {
        avatar::writePicture(res(), relative, map);
    }

    // A piece for a slot, its picture under "/common/image/clothes/".
    static std::shared_ptr<model::ClothesItem> item(std::uint32_t slot, const std::string& file = {})
    {
        return model::ClothesItem::fromImagePath(slot, file.empty() ? avatar::ITEM_FILES[slot] : file);
    }

    [[nodiscard]] std::shared_ptr<common::ClothedAvatarProject>
    avatar(int charId, std::shared_ptr<model::CharClothes> clothes = nullptr)
    {
        return std::make_shared<common::ClothedAvatarProject>(base, charId, std::move(clothes), options,
                                                              context);
    }

    // Loads and steps frames until the handler ran `calls` times (at most 20 s of worker time).
    std::vector<std::optional<std::string>> loadAndWait(common::ClothedAvatarProject& avatar,
                                                        std::size_t calls = 1)
    {
        std::vector<std::optional<std::string>> results;
        avatar.load([&](common::ClothedAvatarProject&, const std::optional<std::string>& failed) {
            results.push_back(failed);
        });
        stepUntil([&] { return results.size() >= calls; });
        return results;
    }

    template <typename Done>
    void stepUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            loop.step();
        }
    }

    // Steps a few frames, for checks that nothing more arrives.
    void stepFrames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            loop.step();
        }
    }

    // The files the native loader was asked for since the last call, relative to the resource
    // directory; a load that the busy workers refused and that was asked again counts once.
    std::set<std::string> takeReads()
    {
        std::set<std::string> relative;
        for (const std::string& path : extension.reads) {
            relative.insert(std::filesystem::relative(path, res()).generic_string());
        }
        extension.reads.clear();
        return relative;
    }

    // The picture each map of a project shows now.
    static std::map<std::string, std::string> imagesOf(const sspjplayer::Project& project)
    {
        std::map<std::string, std::string> images;
        for (const auto& map : project.cellMaps()) {
            images[map->name()] = map->imagePath();
        }
        return images;
    }

    TempDirectory dir{"avatar"};
    engine::testing::GlTestContext gl{64, 64};
    avatar::CountingTextures textures{*gl.renderer};
    external::StatusDrain drain;
    RecordingNativeExtension extension{drain.queue()};
    external::NativeUtil bridge{extension, drain};
    engine::FrameLoop loop;
    engine::Subscription hook = drain.attach(loop);
    engine::Juggler juggler;
    engine::Subscription tick = loop.addFrameListener([this](double dt) { juggler.advanceTime(dt); });
    sspjplayer::LoaderContextPtr context;
    std::shared_ptr<const sspjplayer::LoaderOptions> options =
        std::make_shared<const sspjplayer::LoaderOptions>(sspjplayer::AltCompressionAlgorithm::NATIVE_LZ4);
    std::shared_ptr<sspjplayer::Project> base = avatar::buildBase(textures);
    std::vector<std::string> trace;
};

} // namespace vesk::testing
