/*
 * Builds a dark band at the bottom of the stage with a text line and a row of destination buttons.
 * A press passes the enabled_ test and is dispatched again from the footer as TRIGGERED, with the
 * destination as its data. The footer starts disabled, so its owner has to enable it before
 * presses count.
 */
#include "vesk/placeholder/KitFooter.hpp"

#include "engine/display/Quad.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Label.hpp"

namespace vesk::placeholder {
namespace {

constexpr float TOP = 976;
constexpr float BUTTON_WIDTH = 100;
constexpr float BUTTON_HEIGHT = 96;

} // namespace

KitFooter::KitFooter()
{
    auto band = std::make_shared<engine::Quad>(640, 1136 - TOP, 0x202020);
    band->setY(TOP);
    addChild(band);
    ticker_ = std::make_shared<engine::Label>();
    engine::TextFormat format;
    format.font = "NotoSans";
    format.size = 22;
    format.color = 0xFFFFFF;
    ticker_->setTextFormat(format);
    ticker_->setWidth(640);
    ticker_->setY(TOP + 4);
    addChild(ticker_);
    // Six buttons of 100 with gaps of 4 run from 10 to 10 + 600 + 20 = 630, inside the width of
    // 640.
    float x = 10;
    for (const char* destination : {"home", "story", "quest", "gacha", "shop", "closet"}) {
        auto button = std::make_shared<engine::Button>(destination);
        button->setSize(BUTTON_WIDTH, BUTTON_HEIGHT - 40);
        button->setX(x);
        button->setY(TOP + 40 + 20);
        x += BUTTON_WIDTH + 4;
        const std::string id = destination;
        listeners_.add(button->addEventListener(engine::Button::TRIGGERED, [this, id](engine::Event&) {
            if (enabled_) {
                dispatchEventWith(TRIGGERED, false, id);
            }
        }));
        buttons_.push_back(button);
        addChild(button);
    }
    setButtonsEnabled(false);
}

// The buttons only fade; it is the listener's test of enabled_ that drops a press.
void KitFooter::setButtonsEnabled(bool enabled)
{
    enabled_ = enabled;
    for (const auto& button : buttons_) {
        button->setAlpha(enabled ? 1.0F : 0.5F);
    }
}

void KitFooter::setTicker(const std::string& text)
{
    tickerText_ = text;
    ticker_->setText(text);
}

void KitFooter::dispose()
{
    listeners_.clear();
    buttons_.clear();
    DisplayObjectContainer::dispose();
}

} // namespace vesk::placeholder
