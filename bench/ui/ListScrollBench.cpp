// One frame of a list scrolling through 10,000 rows against one frame of the same list holding
// 100 rows: the cost should follow the visible rows, not the length (target: at most 1.2).

#include "RatioReporter.hpp"

#include "engine/display/Stage.hpp"
#include "engine/ui/List.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk::engine;

class Row : public ListItemRenderer {
protected:
    void draw() override { saveMeasurements(598, 111); }
};

void scrollFrames(benchmark::State& state, int rows)
{
    auto stage = std::make_shared<Stage>(640, 1136);
    auto list = std::make_shared<List>();
    list->setSize(640, 772);
    ListLayout layout;
    layout.gap = 40;
    layout.paddingTop = 40;
    list->setLayout(layout);
    list->setItemRendererFactory([] { return std::make_shared<Row>(); });
    std::vector<std::any> items;
    for (int i = 0; i < rows; ++i) {
        items.emplace_back(i);
    }
    list->setDataProvider(std::move(items));
    stage->addChild(list);
    list->validate();
    // The same span of scrolling in both lists: back and forth over the first 100 rows.
    const float span = 100 * 151.0F - 772;
    float position = 0;
    float step = 37;
    for (auto _ : state) {
        position += step;
        if (position > span || position < 0) {
            step = -step;
            position += 2 * step;
        }
        list->scrollTo(0, position);
        stage->advanceTime(1.0 / 60);
        list->validate();
    }
}

void list10000(benchmark::State& state)
{
    scrollFrames(state, 10000);
}
void list100(benchmark::State& state)
{
    scrollFrames(state, 100);
}

BENCHMARK(list100);
BENCHMARK(list10000);

} // namespace

int main(int argc, char** argv)
{
    return vesk::bench::runWithRatio(argc, argv, "list10000", "list100", 1.2);
}
