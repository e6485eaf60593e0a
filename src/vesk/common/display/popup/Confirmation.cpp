/*
 * Shows one of three kinds of question, picked by the type held in the data variant, when the
 * opening animation ends. The constructor chooses the animation and the layout height; the end of
 * the opening then builds the matching fields and adds them as a single child. A story or costume
 * is drawn into an untouchable group that carries the vertical offset, so its fields use the same
 * coordinates in both positions.
 */
#include "vesk/common/display/popup/Confirmation.hpp"

#include "vesk/model/ClothesService.hpp"

namespace vesk::common {

namespace {

constexpr float kLowerOffset = 220;
constexpr const char* kIdeographicSpace = "\u3000";

std::shared_ptr<engine::TextField> scaledToFit(std::shared_ptr<engine::TextField> field)
{
    field->setAutoScale(true);
    return field;
}

// Works on a copy of the format, which has to be set back for the new alignment to take effect.
std::shared_ptr<engine::TextField> alignedToTop(std::shared_ptr<engine::TextField> field)
{
    auto format = field->format();
    format.verticalAlign = engine::VAlign::Top;
    field->setFormat(format);
    return field;
}

} // namespace

Confirmation::Confirmation(ProjectPtr project, Data data, bool topPosition)
    : PopUpDialogBase(std::move(project)), data_(std::move(data)), topPosition_(topPosition)
{
    animeName = topPosition_ ? "popup_confirmation" : "popup_confirmation_2";
    initialAnimationEndFrame = 7;
}

void Confirmation::onInitialAnimationEnd()
{
    PopUpDialogBase::onInitialAnimationEnd();
    if (const auto* text = std::get_if<std::string>(&data_)) {
        // Added without a group, so the lower offset does not apply to a plain question.
        drawn_ = makeTextField(58, 34, 496, 300, *text, 24);
    } else if (const auto* entry = std::get_if<std::shared_ptr<const model::ScenarioSelectorItem>>(&data_);
               entry && *entry) {
        drawn_ = drawScenario(**entry);
    } else if (const auto* clothes = std::get_if<std::shared_ptr<const model::ClothesSku>>(&data_);
               clothes && *clothes) {
        drawn_ = drawClothes(**clothes);
    }
    // A null story or costume pointer leaves drawn_ null, and nothing is added.
    if (drawn_) {
        addChild(drawn_);
    }
}

std::shared_ptr<engine::DisplayObjectContainer> Confirmation::makeGroup() const
{
    auto group = std::make_shared<engine::DisplayObjectContainer>();
    // With the lower position a field at y 34 appears at 34 + 220 = 254.
    group->setPosition(0, topPosition_ ? 0 : kLowerOffset);
    group->setTouchable(false);
    return group;
}

std::shared_ptr<engine::DisplayObject> Confirmation::drawScenario(const model::ScenarioSelectorItem& entry)
{
    auto group = makeGroup();
    group->addChild(makeTextField(58, 34, 496, 46, "消費アイテム", 36));
    group->addChild(scaledToFit(makeTextField(58, 140, 496, 46, entry.title(), 36)));
    const std::string times = std::string(kIdeographicSpace) + "×" + kIdeographicSpace;
    const std::string cost = "消費行動力" + times + std::to_string(entry.stamina) + "\n" + entry.keyItemName +
                             times + std::to_string(entry.numKeys) + "\n\n\nストーリーを読みますか？";
    group->addChild(alignedToTop(makeTextField(58, 240, 496, 300, cost, 24)));
    return group;
}

std::shared_ptr<engine::DisplayObject> Confirmation::drawClothes(const model::ClothesSku& clothes)
{
    auto group = makeGroup();
    group->addChild(makeTextField(58, 34, 496, 46, clothes.name, 36));
    group->addChild(makeTextField(58, 140, 496, 46, "この衣装を売却しますか？", 36));
    icon_ = makeImage(model::ClothesService::getIconFile(clothes));
    if (icon_) {
        icon_->setPosition(248, 200);
        group->addChild(icon_);
    }
    std::string price = "売却額";
    // A price of 500 gives the label, six wide spaces and then 500 G.
    for (int i = 0; i < 6; ++i) {
        price += kIdeographicSpace;
    }
    price += std::to_string(clothes.sellingPrice) + " G";
    group->addChild(alignedToTop(makeTextField(58, 380, 496, 100, price, 24)));
    return group;
}

void Confirmation::dispose()
{
    if (disposed()) {
        return;
    }
    if (icon_) {
        icon_->removeFromParent(true);
        icon_.reset();
    }
    PopUpDialogBase::dispose();
}

} // namespace vesk::common
