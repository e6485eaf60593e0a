// Laying out and drawing a 20 kB legal text in HTML in the text viewer, against the same text as
// plain text in a bare text field. Each run sets a fresh text and draws the stage offscreen.
// Prints the ratio of the whole viewer and of its scrolling text alone, without the title's glow
// pass, which costs the same whatever the text (target: at most 1.5).

#include "ui/RatioReporter.hpp"
#include "vesk/common/display/FakeControlPlayer.hpp"

#include "vesk/common/display/VeskTheme.hpp"
#include "vesk/common/display/dialog/TextViewer.hpp"
#include "vesk/utils/IAssetManager.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/ScrollText.hpp"
#include "engine/ui/Theme.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace vesk;

constexpr int kWidth = 640;
constexpr int kHeight = 1136;

// About 20 kB of articles: paragraphs, line breaks, underlines, links and a preformatted block.
struct LegalText {
    std::string html;
    std::string plain;
};

const LegalText& legalText()
{
    static const LegalText text = [] {
        LegalText out;
        for (int article = 1; out.html.size() < 20000; ++article) {
            const std::string number = std::to_string(article);
            const std::string body = "本規約は、当社が提供するすべてのサービスの利用条件を定めるものです。"
                                     "利用者は本規約に同意したうえでサービスを利用するものとします。";
            out.html += "<p>第" + number + "条（<u>適用</u>）</p><p>" + body +
                        "<br>詳しくは<a href=\"https://example.com/" + number +
                        "\">こちら</a>をご覧ください。</p>";
            out.plain += "第" + number + "条（適用）\n" + body + "\n詳しくはこちらをご覧ください。\n";
            if (article % 10 == 0) {
                out.html += "<pre>  附則  " + number + "\n    施行日</pre>";
                out.plain += "  附則  " + number + "\n    施行日\n";
            }
        }
        return out;
    }();
    return text;
}

// The headless window, renderer and theme every run draws with.
struct Scene {
    engine::SdlWindow window{{.width = kWidth, .height = kHeight, .headless = true}};
    engine::Renderer renderer;
    std::shared_ptr<common::VeskTheme> theme = common::VeskTheme::install(&renderer);
    engine::Juggler juggler;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(kWidth, kHeight);

    Scene()
    {
        common::SspjBasedControl::installServices(
            {&juggler,
             [](const auto&) { return std::make_shared<common::testing::FakeControlPlayer>(); },
             {}});
    }
    ~Scene()
    {
        stage->removeChildren(true);
        common::SspjBasedControl::installServices({});
        engine::Theme::install(nullptr);
    }

    void draw() { renderer.renderStage(*stage, kWidth, kHeight); }
};

// Alternates between two texts so that every run lays out anew.
std::string variant(const std::string& text, bool odd)
{
    return odd ? text + " " : text;
}

// Argument 1 hides the title, leaving the scrolling text.
void viewerHtml(benchmark::State& state)
{
    Scene scene;
    auto viewer = std::make_shared<common::TextViewer>(nullptr, true, false);
    viewer->isHTML = true;
    viewer->setTitle("利用規約");
    scene.stage->addChild(viewer);
    viewer->validate();
    viewer->titleField()->setVisible(state.range(0) == 0);
    bool odd = false;
    for (auto _ : state) {
        viewer->setText(variant(legalText().html, odd = !odd));
        scene.draw();
    }
}

void bareFieldPlain(benchmark::State& state)
{
    Scene scene;
    engine::TextFormat format;
    format.size = 22;
    format.color = 0xFFFFFF;
    format.horizontalAlign = engine::HAlign::Left;
    format.verticalAlign = engine::VAlign::Top;
    auto field = std::make_shared<engine::TextField>(545, 580, std::string(), format);
    field->setAutoSize(engine::AutoSize::Vertical);
    field->setPosition(44, 306);
    scene.stage->addChild(field);
    bool odd = false;
    for (auto _ : state) {
        field->setText(variant(legalText().plain, odd = !odd));
        scene.draw();
    }
}

BENCHMARK(viewerHtml)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(bareFieldPlain)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    vesk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double base = reporter.time("bareFieldPlain");
    if (base > 0) {
        std::printf("machine: %s\n", vesk::bench::machineName().c_str());
        for (const char* measured : {"viewerHtml/0", "viewerHtml/1"}) {
            std::printf("ratio %s / bareFieldPlain = %.2f (target at most 1.50)\n", measured,
                        reporter.time(measured) / base);
        }
    }
    return 0;
}
