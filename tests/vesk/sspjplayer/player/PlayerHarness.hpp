/*
 * Gives player tests everything they need in memory: the constructor parses three animation packs
 * and a cell map, paints the map's picture and uploads it as a texture. makePlayer() then puts a
 * player on the stage, frames() moves its time forward and snapshot() draws the result. Time
 * stands still unless a test advances it, so pictures are repeatable.
 */
#pragma once
// A headless stage with a hand-driven scheduler and the "player" fixture project, whose cell map
// image is drawn here: flat colours with a marked top-left corner.

#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/CellMap.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "support/SspjTestXml.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk::sspjplayer::test {

// 0xAARRGGBB of the cell-map image at a pixel.
inline std::uint32_t flatColorAt(int x, int y)
{
    if (y < 16) {
        if (x < 2 && y < 2 && x < 10) {
            return 0xFF000000; // the marked corner of "sq"
        }
        // Columns of ten pixels, so x 25 gives 2 and is red. From x 40 on, everything is yellow.
        switch (x / 10) {
        case 0:
            return 0xFF808080;
        case 1:
            return 0xFFFFFFFF;
        case 2:
            return 0xFFFF0000;
        case 3:
            return 0xFF0000FF;
        default:
            return 0xFFFFFF00;
        }
    }
    // Rows 16 to 25 hold two greens side by side, the lighter at x 0 to 19 and the darker at x 20
    // to 39.
    if (y < 26 && x < 40) {
        return x < 20 ? 0xFF00A000 : 0xFF004000;
    }
    return 0xFFFFFF00;
}

class PlayerHarness : public ::testing::Test {
protected:
    static constexpr int IMAGE_W = 64;
    static constexpr int IMAGE_H = 32;

    PlayerHarness() : gl_(256, 256), stage_(std::make_shared<engine::Stage>(256, 256))
    {
        project_ = std::make_shared<Project>("test/player.sspj");
        for (const char* name : {"player.ssae", "controls.ssae", "textchild.ssae"}) {
            const pugi::xml_document doc = parseXml(readFixture(std::string("player/") + name));
            project_->animePacks().push_back(AnimePack::loadXml(doc.document_element()));
        }
        const pugi::xml_document cells = parseXml(readFixture("player/flat.ssce"));
        auto map = CellMap::loadXml(cells.document_element());
        std::vector<std::uint8_t> bgra(static_cast<std::size_t>(IMAGE_W * IMAGE_H * 4));
        for (int y = 0; y < IMAGE_H; ++y) {
            for (int x = 0; x < IMAGE_W; ++x) {
                const std::uint32_t c = flatColorAt(x, y);
                const auto i = static_cast<std::size_t>((y * IMAGE_W + x) * 4);
                // The lowest byte is blue, so shifting upwards yields blue, green, red, alpha:
                // 0xFF00A000 becomes 00 A0 00 FF.
                bgra[i] = static_cast<std::uint8_t>(c);
                bgra[i + 1] = static_cast<std::uint8_t>(c >> 8);
                bgra[i + 2] = static_cast<std::uint8_t>(c >> 16);
                bgra[i + 3] = static_cast<std::uint8_t>(c >> 24);
            }
        }
        map->loadTexture(engine::Texture::fromBgra(*gl_.renderer, bgra, IMAGE_W, IMAGE_H));
        project_->cellMaps().push_back(map);
    }

    // The player gets plain pointers to the juggler and the renderer, so it must not be used after
    // the fixture is gone.
    std::shared_ptr<AnimePlayer> makePlayer(bool touchable = false)
    {
        auto player = std::make_shared<AnimePlayer>(
            project_, AnimePlayerContext{&juggler_, gl_.renderer.get()}, touchable);
        stage_->addChild(player);
        return player;
    }

    // Advances the scheduler by whole frames of a 30 fps animation.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            // The tiny extra keeps rounding from leaving the summed time just short of a frame
            // boundary, which would show the previous frame.
            juggler_.advanceTime(1.0 / 30.0 + 1e-9);
        }
    }

    void tap(engine::Point p)
    {
        stage_->touchAt(0, engine::TouchPhase::Began, p);
        stage_->touchAt(0, engine::TouchPhase::Ended, p);
    }

    engine::Pixels snapshot() { return gl_.renderer->snapshotStage(*stage_); }

    // Declared first and therefore destroyed last, after the stage and the project whose textures
    // were made with its renderer.
    engine::testing::GlTestContext gl_;
    engine::Juggler juggler_;
    std::shared_ptr<engine::Stage> stage_;
    std::shared_ptr<Project> project_;
};

} // namespace vesk::sspjplayer::test
