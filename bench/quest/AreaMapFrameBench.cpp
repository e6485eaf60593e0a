// Steady frames of the area map on the real control players: a 1600 x 4000 map picture cut to its
// clipping, twelve area icons (every third with its new mark), the arrows and the banner part,
// once at rest after the opening and once zooming into an icon and back without end. Each frame's
// update (scheduler, viewport, tweens) and draw submission are timed apart on this thread's CPU
// clock with their allocations; the figure is their sum against 15% of a 16.7 ms frame (2.5 ms),
// with no allocation in a frame at rest; tap_allocs are the update's allocations made by the
// taps and closes themselves, per frame. The baseline is an empty stage's frame.

#include "vesk/quest/Quest.hpp"
#include "vesk/quest/display/AreaMap.hpp"

#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/StockedAssets.hpp"
#include "vesk/model/FakeCommandChannel.hpp"

#include "engine/display/Texture.hpp"

#include "QuestBenchStage.hpp"
#include "ui/FrameTimer.hpp"

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace {

using namespace vesk;

constexpr int ICONS = 12;

std::string mapXml()
{
    std::string items;
    for (int id = 1; id <= ICONS; ++id) {
        items += "<item id=\"" + std::to_string(id) + "\" x=\"" + std::to_string(300 + (id % 3) * 450) +
                 "\" y=\"" + std::to_string(300 * id) + "\"/>";
    }
    return R"(<areaMap background="map.png" width="1600" height="4000"><clippings>)"
           R"(<clipping level="2" x="0" y="200" width="1600" height="3800"/></clippings><items>)" +
           items + "</items></areaMap>";
}

class Map : public bench::QuestBenchStage {
public:
    Map(bool full, bool zooming) : zooming_(zooming)
    {
        if (full) {
            build();
        }
        warmUp(240, [this] { frame(); });
    }

    void frame()
    {
        if (zooming_ && map_) {
            zoomStep();
        }
        advance();
    }

    // Made by the taps and closes themselves (the tweens, the quest request), not by the frames.
    long tapAllocations = 0;

private:
    // Into icon 5 for the zoom's length, then back for the return's, again and again.
    void zoomStep()
    {
        constexpr int in = static_cast<int>(quest::AreaMap::ZOOM_SECONDS / FRAME) + 1;
        constexpr int out = static_cast<int>(quest::AreaMap::RETURN_SECONDS / FRAME) + 1;
        const long before = bench::allocationCount();
        if (tick_ == 0) {
            map_->fakeButtonTap(5);
        } else if (tick_ == in) {
            map_->closeIconDetail();
        }
        tapAllocations += bench::allocationCount() - before;
        tick_ = (tick_ + 1) % (in + out);
    }

    void build()
    {
        assets_->addAllProject(
            {{common::Projects::AREA_MAP_ARROWS().id,
              bench::buildProject(*renderer, "quest_limit",
                                  {{quest::AreaMap::ANIME,
                                    {{"quest_up", 0, -420},
                                     {"quest_under", 0, 380},
                                     {"quest_left", -260, 0},
                                     {"quest_right", 260, 0},
                                     {quest::AreaMap::BANNER_PART_NAME, 0, 480}},
                                    {"q_front_start", quest::AreaMap::OPENING_END_LABEL}}})}});
        assets_->stockProject(common::Projects::POPUP().id);
        assets_->stockTexture(quest::Quest::AREA_MAP_TEXTURE_ID,
                              engine::Texture::fromColor(*renderer, 1024, 2048, 0xFF305030));
        quest::AreaMap::AreaTable areas;
        for (int id = 1; id <= ICONS; ++id) {
            assets_->stockTexture(std::string(quest::AreaMap::ICON_PREFIX) + (id < 10 ? "00" : "0") +
                                      std::to_string(id),
                                  engine::Texture::fromColor(*renderer, 200, 150, 0xFFE06040));
            auto area = std::make_shared<data::CmddArea>();
            area->areaId = static_cast<std::uint32_t>(id);
            area->isNew = id % 3 == 0;
            areas[area->areaId] = area;
        }
        quest::AreaMap::Services services;
        services.channel = channel_;
        services.newFlag =
            common::testing::smallProject(*renderer, {}, common::testing::cellMapXml({{"new", 0, 0, 40, 20}}),
                                          40, 20, [](int, int) -> std::uint32_t { return 0xFFFF2020; });
        pugi::xml_document document;
        const std::string xml = mapXml();
        document.load_string(xml.c_str());
        map_ = std::make_shared<quest::AreaMap>(
            assets_, quest::AreaMapData::loadFromXml(document.document_element(), "areaMap_01.xml"), areas,
            nullptr, quest::Quest::CLIPPING_LEVEL, std::move(services));
        map_->setSize(640, 1136);
        stage->addChild(map_);
        map_->validate();
    }

    std::shared_ptr<common::testing::StockedAssets> assets_ =
        std::make_shared<common::testing::StockedAssets>();
    std::shared_ptr<model::testing::FakeCommandChannel> channel_ =
        std::make_shared<model::testing::FakeCommandChannel>();
    std::shared_ptr<quest::AreaMap> map_;
    bool zooming_;
    int tick_ = 0;
};

template <bool Zooming>
void run(benchmark::State& state, bool full)
{
    Map map(full, Zooming);
    map.tapAllocations = 0;
    vesk::bench::timeFrames(
        state, [&] { map.frame(); }, [&] { map.draw(); });
    if (Zooming && full) {
        state.counters["tap_allocs"] =
            static_cast<double>(map.tapAllocations) / static_cast<double>(state.iterations());
    }
}

[[maybe_unused]] const bool registered =
    vesk::bench::registerFrameBenchmarks("BM_AreaMapRestFrame", run<false>) &&
    vesk::bench::registerFrameBenchmarks("BM_AreaMapZoomFrame", run<true>);

} // namespace

BENCHMARK_MAIN();
