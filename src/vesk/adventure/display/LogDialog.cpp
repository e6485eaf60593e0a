/*
 * Lays the joined back-log and a close button over a shaded panel. The constructor fixes the size
 * and keeps the log, and initialize() builds the children, so the text is joined only then.
 * Pressing OK runs onOk(), which reports, then removes, then disposes.
 */
#include "vesk/adventure/display/LogDialog.hpp"

#include "vesk/adventure/display/detail/StoryTextFormat.hpp"

#include "engine/display/Quad.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ScrollText.hpp"

namespace vesk::adventure::display {
namespace {

constexpr float kPaddingTop = 40;
constexpr float kPaddingBottom = 20;
constexpr float kPaddingSide = 10;
constexpr float kGap = 30;
constexpr std::uint32_t kPanelTop = 0x000000;
constexpr std::uint32_t kPanelBottom = 0x808080;

} // namespace

LogDialog::LogDialog(std::vector<std::string> scenarioLog) : scenarioLog_(std::move(scenarioLog))
{
    engine::GroupLayout layout;
    // No automatic layout at this level: the panel and the column are both full size and must
    // overlap, and the column arranges the text and the button.
    layout.type = engine::GroupLayout::Type::None;
    setLayout(layout);
    setSize(WIDTH, HEIGHT);
}

std::string LogDialog::textOf(const std::vector<std::string>& scenarioLog)
{
    std::string text;
    for (const auto& entry : scenarioLog) {
        text += entry;
        text += "\n\n";
    }
    return text;
}

void LogDialog::initialize()
{
    engine::LayoutGroup::initialize();
    auto panel = std::make_shared<engine::Quad>(WIDTH, HEIGHT, kPanelTop);
    // Vertices 2 and 3 take the second colour while 0 and 1 keep the first, which gives a gradient
    // from black to gray.
    panel->setVertexColor(2, kPanelBottom);
    panel->setVertexColor(3, kPanelBottom);
    addChild(panel);
    engine::GroupLayout layout;
    layout.type = engine::GroupLayout::Type::Vertical;
    layout.gap = kGap;
    layout.paddingTop = kPaddingTop;
    layout.paddingBottom = kPaddingBottom;
    layout.paddingLeft = kPaddingSide;
    layout.paddingRight = kPaddingSide;
    layout.horizontalAlign = engine::HAlign::Center;
    layout.verticalAlign = engine::VAlign::Center;
    auto column = std::make_shared<engine::LayoutGroup>(layout);
    column->setSize(WIDTH, HEIGHT);
    addChild(column);

    // 1136 - 40 - 20 - 30 = 1046 is left for the two children: about 993.7 for the text and 52.3
    // for the button. The shares 0.95 and 0.05 must add up to 1 for the column to fill the height
    // exactly.
    const float inner = HEIGHT - kPaddingTop - kPaddingBottom - kGap;
    // 640 - 2 * 10 = 620, of which the button takes 496.
    const float width = WIDTH - 2 * kPaddingSide;
    textArea_ = std::make_shared<engine::ScrollText>();
    textArea_->setTextFormat(detail::storyTextFormat(20));
    textArea_->setSize(width, inner * 0.95F);
    textArea_->setText(textOf(scenarioLog_));
    column->addChild(textArea_);

    okButton_ = std::make_shared<engine::Button>("OK");
    okButton_->setSize(width * 0.8F, inner * 0.05F);
    okListener_ = okButton_->addEventListener(engine::Button::TRIGGERED, [this](engine::Event&) { onOk(); });
    column->addChild(okButton_);
}

void LogDialog::onOk()
{
    // Dropped before the event goes out, so another press cannot report CLOSE twice.
    okListener_.reset();
    dispatchEventWith(CLOSE);
    // Removal may release the last other reference; this one keeps the object alive through
    // dispose().
    const auto keep = shared_from_this();
    removeFromParent();
    dispose();
}

} // namespace vesk::adventure::display
