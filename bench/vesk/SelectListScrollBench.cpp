// Scrolling the standard menu list of 1,000 rows against the kit's plain list with the same
// visible rows (a background picture and a title each, set once per row): one frame is a scroll
// step, the list's layout and a draw of the stage offscreen (target: at most 1.2). Also counts
// the rows the menu list makes once a first screenful has been scrolled through (target: none).

#include "ui/RatioReporter.hpp"

#include "vesk/common/display/VeskTheme.hpp"
#include "vesk/common/display/list/CommonSelectList.hpp"
#include "vesk/common/display/list/CommonSelectListItemRenderer.hpp"
#include "vesk/model/data/ICommonSelectListItem.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/List.hpp"
#include "engine/ui/ListItemRenderer.hpp"
#include "engine/ui/Theme.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace vesk;

constexpr int kWidth = 640;
constexpr int kHeight = 1136;
constexpr int kRows = 1000;

struct Entry : model::ICommonSelectListItem {
    explicit Entry(int index) : title_("メニュー項目 " + std::to_string(index)), fresh_(index % 7 == 0) {}
    [[nodiscard]] bool isNew() const override { return fresh_; }
    [[nodiscard]] const std::string& title() const override { return title_; }

    std::string title_;
    bool fresh_;
};

struct Scene {
    engine::SdlWindow window{{.width = kWidth, .height = kHeight, .headless = true}};
    engine::Renderer renderer;
    std::shared_ptr<common::VeskTheme> theme = common::VeskTheme::install(&renderer);
    std::shared_ptr<engine::Texture> background = engine::Texture::fromColor(renderer, 598, 111, 0xFF304080);
    std::shared_ptr<engine::Texture> flag = engine::Texture::fromColor(renderer, 80, 36, 0xFFE04020);
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(kWidth, kHeight);
    std::vector<std::any> items;
    int rowsMade = 0;
    int firstScreenRows = 0;
    // Rows the menu list made while scrolling, after its first screenful.
    int menuRowsWhileScrolling = -1;
    int menuFirstScreenRows = 0;

    Scene()
    {
        for (int i = 0; i < kRows; ++i) {
            items.emplace_back(std::make_shared<Entry>(i));
        }
    }
    ~Scene()
    {
        stage->removeChildren(true);
        engine::Theme::install(nullptr);
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

const model::ICommonSelectListItem& entryOf(const std::any& data)
{
    return *std::any_cast<std::shared_ptr<Entry>>(data);
}

// A menu row with the scene's pictures, as a screen's row subclass supplies them.
class MenuRow : public common::CommonSelectListItemRenderer {
public:
    MenuRow() { ++scene().rowsMade; }

protected:
    [[nodiscard]] const model::ICommonSelectListItem& getDataItem() const override
    {
        return entryOf(*data());
    }
    [[nodiscard]] std::shared_ptr<engine::Texture> getBGTexture() const override
    {
        return scene().background;
    }
    [[nodiscard]] std::shared_ptr<engine::Texture> getNewFlagTexture() const override { return scene().flag; }
};

// The kit's plain row: the same picture and title, made once and only given new text.
class PlainRow : public engine::ListItemRenderer {
protected:
    void initialize() override
    {
        auto image = std::make_shared<engine::Image>(scene().background);
        image->setX(60);
        addChild(image);
        engine::TextFormat format;
        format.font = "NotoSans";
        format.size = 26;
        format.color = 0xFFFFFF;
        title_ = std::make_shared<engine::TextField>(508, 74, std::string(), format);
        title_->setPosition(84, 5);
        title_->setAutoScale(true);
        addChild(title_);
    }
    void draw() override
    {
        if (data() != nullptr && data()->has_value()) {
            title_->setText(entryOf(*data()).title());
        }
        saveMeasurements(598, 111);
    }

private:
    std::shared_ptr<engine::TextField> title_;
};

// Scrolls back and forth over the first 200 rows, one step a frame, after a first screenful
// scrolled through untimed. Returns the rows made during the timed frames.
int scrollFrames(benchmark::State& state, engine::List& list)
{
    Scene& s = scene();
    list.setDataProvider(s.items);
    s.stage->addChild(list.shared_from_this());
    const float span = 200 * 151.0F - common::CommonSelectList::HEIGHT;
    float position = 0;
    float step = 37;
    const auto frame = [&] {
        list.scrollTo(0, position);
        s.stage->advanceTime(1.0 / 60);
        list.validate();
        s.renderer.renderStage(*s.stage, kWidth, kHeight);
    };
    for (; position < common::CommonSelectList::HEIGHT; position += step) {
        frame();
    }
    const int firstScreen = s.rowsMade;
    for (auto _ : state) {
        position += step;
        if (position > span || position < 0) {
            step = -step;
            position += 2 * step;
        }
        frame();
    }
    list.removeFromParent(true);
    s.firstScreenRows = firstScreen;
    return s.rowsMade - firstScreen;
}

void commonSelectList(benchmark::State& state)
{
    auto list = std::make_shared<common::CommonSelectList>();
    list->setItemRendererFactory([] { return std::make_shared<MenuRow>(); });
    scene().rowsMade = 0;
    scene().menuRowsWhileScrolling = scrollFrames(state, *list);
    scene().menuFirstScreenRows = scene().firstScreenRows;
}

void plainList(benchmark::State& state)
{
    auto list = std::make_shared<engine::List>();
    list->setSize(common::CommonSelectList::WIDTH, common::CommonSelectList::HEIGHT);
    engine::ListLayout layout;
    layout.paddingTop = 40;
    layout.gap = 40;
    list->setLayout(layout);
    list->setItemRendererFactory([] { return std::make_shared<PlainRow>(); });
    (void)scrollFrames(state, *list);
}

BENCHMARK(commonSelectList)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainList)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = vesk::bench::runWithRatio(argc, argv, "commonSelectList", "plainList", 1.2);
    std::printf("menu rows made: %d in the first screenful scrolled, %d after it (target 0)\n",
                scene().menuFirstScreenRows, scene().menuRowsWhileScrolling);
    return result;
}
