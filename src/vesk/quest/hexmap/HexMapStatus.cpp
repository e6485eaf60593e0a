#include "vesk/quest/hexmap/HexMapStatus.hpp"

#include "vesk/common/display/CommonUIFrame.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/sspjplayer/data/Cell.hpp"
#include "vesk/sspjplayer/data/Project.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/Touch.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/Button.hpp"

namespace vesk::quest {
namespace {

// The row of boxes, each with its count to the right, then the stop button; the gold below.
constexpr float ROW_Y = 12;
constexpr float BOX_X0 = 14;
constexpr float BOX_STEP = 118;
constexpr float COUNT_OFFSET_X = 50;
constexpr float COUNT_WIDTH = 64;
constexpr float FIELD_HEIGHT = 40;
constexpr float STOP_X = 516;
constexpr float STOP_Y = 8;
constexpr float GOLD_Y = 60;
constexpr float GOLD_COUNT_X = 64;
constexpr float GOLD_WIDTH = 220;

std::shared_ptr<engine::TextField> countField(float x, float y, float width)
{
    engine::TextFormat format;
    format.font = HexMapStatus::FONT;
    format.size = 0; // the bitmap font's own size
    format.color = 0xFFFFFF;
    format.horizontalAlign = engine::HAlign::Left;
    format.verticalAlign = engine::VAlign::Center;
    auto field = std::make_shared<engine::TextField>(width, FIELD_HEIGHT, "0", format);
    field->setWordWrap(false);
    field->setTouchable(false);
    field->setPosition(x, y);
    return field;
}

} // namespace

HexMapStatus::HexMapStatus(std::shared_ptr<sspjplayer::Project> project) : project_(std::move(project)) {}

HexMapStatus::~HexMapStatus() = default;

void HexMapStatus::addCell(const std::string& cell, float x, float y)
{
    const auto found = project_ ? project_->getCell({}, cell) : nullptr;
    if (!found || !found->texture()) {
        return;
    }
    auto image = std::make_shared<engine::Image>(found->texture());
    image->setTouchable(false);
    image->setPosition(x, y);
    addChild(image);
}

void HexMapStatus::initialize()
{
    if (initialized_) {
        return;
    }
    initialized_ = true;
    for (std::size_t grade = 0; grade < TREASURE_BOX_NAMES.size(); ++grade) {
        const float x = BOX_X0 + BOX_STEP * static_cast<float>(grade);
        addCell(TREASURE_BOX_NAMES[grade], x, ROW_Y);
        fields_[grade] = countField(x + COUNT_OFFSET_X, ROW_Y, COUNT_WIDTH);
    }
    addCell(GOLD_ICON_CELL, BOX_X0, GOLD_Y);
    fields_[GOLD] = countField(BOX_X0 + GOLD_COUNT_X, GOLD_Y, GOLD_WIDTH);
    for (const auto& field : fields_) {
        addChild(field);
    }
    stopButton_ = std::make_shared<engine::Button>();
    stopButton_->setName(STOP_BUTTON_CELL);
    if (const auto cell = project_ ? project_->getCell({}, STOP_BUTTON_CELL) : nullptr;
        cell && cell->texture()) {
        stopButton_->setDefaultSkin(std::make_shared<engine::Image>(cell->texture()));
        stopButton_->setSize(cell->texture()->width(), cell->texture()->height());
    }
    stopButton_->setPosition(STOP_X, STOP_Y);
    stopListener_ = stopButton_->addEventListener(engine::Button::TRIGGERED, [this](engine::Event&) {
        Quest::playSE();
        dispatchEventWith(STOP_BUTTON);
    });
    addChild(stopButton_);
}

void HexMapStatus::setCount(Count count, std::int32_t value)
{
    counts_[count] = value;
    if (const auto& field = fields_[count]) {
        field->setText(count == GOLD ? common::CommonUIFrame::formatNumber(value) : std::to_string(value));
    }
}

std::shared_ptr<model::QuestScore> HexMapStatus::score() const
{
    return std::make_shared<model::QuestScore>(counts_[GOLD], counts_[COMMON], counts_[R], counts_[HR],
                                               counts_[SR]);
}

void HexMapStatus::setScore(const model::QuestScore& score)
{
    setNumGolds(score.goldsCount);
    setNumTreasureBoxCommon(score.treasureBoxCommonCount);
    setNumTreasureBoxR(score.treasureBoxRCount);
    setNumTreasureBoxHR(score.treasureBoxHRCount);
    setNumTreasureBoxSR(score.treasureBoxSRCount);
}

bool HexMapStatus::consumed(const engine::Touch& touch) const
{
    return stopButton_ && touch.isTouching(*stopButton_);
}

void HexMapStatus::dispose()
{
    stopListener_ = {};
    engine::DisplayObjectContainer::dispose();
    fields_ = {};
    stopButton_.reset();
}

} // namespace vesk::quest
