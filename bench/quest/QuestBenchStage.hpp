#pragma once
// The scaffold of the quest screen's frame benchmarks: the frame stage with the real control players
// installed for the screen's controls, and sprite projects built in memory whose animes place one
// coloured cell per named part.

#include "vesk/common/display/AnimeControlPlayer.hpp"
#include "vesk/common/display/SmallProject.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"

#include "ui/FrameStage.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vesk::bench {

// A part of a built anime: its name, its place from the canvas centre, and whether it shows the
// project's one cell.
struct PartPlace {
    std::string name;
    float x = 0;
    float y = 0;
    bool drawn = true;
};

// An anime of a built pack: its parts under one root and its range labels, ten frames apart.
struct AnimeShape {
    std::string name;
    std::vector<PartPlace> parts;
    std::vector<std::string> labels;
};

// One pack of those animes over a single cell ("cell", 120 x 40) in one colour.
inline std::shared_ptr<sspjplayer::Project> buildProject(engine::Renderer& renderer, const std::string& pack,
                                                         const std::vector<AnimeShape>& animes)
{
    using common::testing::packXml;
    using common::testing::partAnimeXml;
    using common::testing::partXml;
    std::string parts = partXml("root", 0, -1);
    std::string animeList;
    int index = 1;
    for (const auto& shape : animes) {
        std::string tracks = partAnimeXml("root", "", 0, 0);
        for (const auto& part : shape.parts) {
            parts += partXml(part.name, index++, 0);
            tracks += partAnimeXml(part.name, part.drawn ? "cell" : "", part.x, part.y);
        }
        std::string labels;
        int frame = 0;
        for (const auto& label : shape.labels) {
            labels += "<value><name>" + label + "</name><time>" + std::to_string(frame) + "</time></value>";
            frame += 10;
        }
        // The anime element of a one-anime pack, so that a pack holds several.
        const std::string one = packXml(pack, shape.name, frame + 10, "", tracks, labels, "640 1136");
        const auto from = one.find("<anime>");
        const auto to = one.find("</animeList>");
        animeList += one.substr(from, to - from);
    }
    const std::string head = packXml(pack, "", 0, parts, "");
    const auto from = head.find("<anime>");
    const auto to = head.find("</animeList>");
    const std::string xml = head.substr(0, from) + animeList + head.substr(to);
    return common::testing::smallProject(renderer, {xml},
                                         common::testing::cellMapXml({{"cell", 0, 0, 120, 40}}), 120, 40,
                                         [](int, int) -> std::uint32_t { return 0xFF3060C0; });
}

struct QuestBenchStage : FrameStage {
    QuestBenchStage()
    {
        common::SspjBasedControl::installServices(
            {&juggler, common::AnimeControlPlayer::factory({&juggler, renderer.get()}), {}, {}});
    }
    ~QuestBenchStage()
    {
        stage->removeChildren(true);
        common::SspjBasedControl::installServices({});
    }
};

} // namespace vesk::bench
