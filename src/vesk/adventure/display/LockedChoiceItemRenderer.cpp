/*
 * Fills a row with its option's plate and text, both chosen from the row's data. The plate also
 * needs the player screen found through getAdventure(), while the text does not, so a row can show
 * text without a plate. The image is built anew on each load, but the text field is created once
 * and then updated.
 */
#include "vesk/adventure/display/LockedChoiceItemRenderer.hpp"

#include "vesk/adventure/Adventure.hpp"
#include "vesk/adventure/scenario/JumpNode.hpp"

#include "engine/display/text/TextField.hpp"

namespace vesk::adventure::display {
namespace {

const scenario::OptionNode* optionOf(const std::any* data)
{
    // The pointer form of any_cast gives null on another type instead of throwing.
    return data != nullptr ? std::any_cast<scenario::OptionNode>(data) : nullptr;
}

} // namespace

LockedChoiceItemRenderer::LockedChoiceItemRenderer() : ListItemRendererBase(WIDTH, HEIGHT) {}

LockedChoiceItemRenderer::~LockedChoiceItemRenderer() = default;

void LockedChoiceItemRenderer::loadTexture()
{
    const auto* option = optionOf(data());
    const Adventure* adv = getAdventure();
    if (option == nullptr || adv == nullptr) {
        return;
    }
    if (auto texture = adv->getChoiceTexture(option->charId)) {
        image = std::make_shared<engine::Image>(std::move(texture));
        image->setX(0);
        addChild(image);
    }
}

void LockedChoiceItemRenderer::drawText()
{
    const auto* option = optionOf(data());
    if (option == nullptr) {
        return;
    }
    engine::TextFormat format;
    format.font = "NotoSans";
    format.size = FONT_SIZE;
    format.color = option->isLocked() ? LOCKED_COLOR : FREE_COLOR;
    if (!textField_) {
        // The box ends at x 24 + 508 = 532 and y 5 + 74 = 79, inside the 630 by 91 row.
        textField_ = std::make_shared<engine::TextField>(TEXT_WIDTH, TEXT_HEIGHT, option->text, format);
        textField_->setPosition(TEXT_X, TEXT_Y);
        textField_->setTouchable(false);
    } else {
        textField_->setFormat(format);
        textField_->setText(option->text);
    }
    // Above the plate.
    addChild(textField_);
}

} // namespace vesk::adventure::display
