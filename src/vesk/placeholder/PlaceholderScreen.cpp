/*
 * Builds a screen from its Spec and runs its leaving events. initialize() takes the hand-over
 * record from the ScreenArgs, lays out title, record text and buttons, requests the marquees and
 * calls opened() last, so a subclass finds all of that ready. Button presses and direct calls
 * share leave(), which runs the preparation before the event, so the next record is in the slot
 * when listeners hear it. setScreenArgs() has to come before initialize(), or no record is read.
 */
#include "vesk/placeholder/PlaceholderScreen.hpp"

#include "vesk/common/display/OuterFrameBase.hpp"
#include "vesk/screenparam/ADVScreenParam.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"
#include "vesk/screenparam/StoryScreenParam.hpp"

#include "engine/ui/Label.hpp"
#include "engine/ui/LayoutGroup.hpp"

#include <algorithm>

namespace vesk::placeholder {
namespace {

engine::TextFormat format(float size, std::uint32_t color, bool bold = false)
{
    engine::TextFormat f;
    f.font = "NotoSans";
    f.size = size;
    f.color = color;
    f.bold = bold;
    return f;
}

std::string jumpText(const screenparam::ScreenJumpParam& jump)
{
    std::string text = "ScreenJumpParam " + jump.urn();
    if (jump.prevScreen()) {
        text += " from " + *jump.prevScreen();
    }
    if (jump.affiliationCode()) {
        text += " affiliation " + *jump.affiliationCode();
    }
    return text;
}

// Matches the exact stored pointer type, so a record stored as a pointer to a base class is not
// found. A match may still hold a null pointer, which is why describe() tests both levels.
template <class T>
const std::shared_ptr<T>* as(const std::any& parameter)
{
    return std::any_cast<std::shared_ptr<T>>(&parameter);
}

} // namespace

PlaceholderScreen::PlaceholderScreen(Spec spec) : spec_(std::move(spec)) {}

// An empty slot gives "none"; a null pointer of a known type falls through every case and ends as
// "unknown record", like a foreign type.
std::string PlaceholderScreen::describe(const std::any& parameter)
{
    if (!parameter.has_value()) {
        return "none";
    }
    if (const auto* jump = as<screenparam::ScreenJumpParam>(parameter); jump && *jump) {
        return jumpText(**jump);
    }
    if (const auto* adv = as<screenparam::ADVScreenParam>(parameter); adv && *adv) {
        const auto& p = **adv;
        return "ADVScreenParam " + p.scenarioId + " return " + p.returnLink + " scenes " +
               std::to_string(p.sceneList.size()) + " keys " + std::to_string(p.keyList.size()) +
               (p.disableExitButton ? " exit disabled" : "");
    }
    if (const auto* story = as<screenparam::StoryScreenParam>(parameter); story && *story) {
        const auto& p = **story;
        return "StoryScreenParam " + (p.screenJump ? jumpText(*p.screenJump) : std::string("without jump"));
    }
    if (const auto* hex = as<screenparam::HexMapScreenParam>(parameter); hex && *hex) {
        const auto& p = **hex;
        return "HexMapScreenParam phase " + std::to_string(p.phase) + " area " + std::to_string(p.areaId);
    }
    return "unknown record";
}

void PlaceholderScreen::initialize()
{
    // With Slot::Ignore or without args, found_ stays empty and received_ keeps "none".
    if (args_ && spec_.slot != Slot::Ignore) {
        // Copied before the slot is cleared, so found() still yields the record after
        // ReadAndClear.
        found_ = args_->nextScreenParameter;
        received_ = describe(found_);
        if (spec_.slot == Slot::ReadAndClear) {
            args_->clearParameter();
        }
    }
    auto column =
        std::make_shared<engine::LayoutGroup>(engine::GroupLayout{.type = engine::GroupLayout::Type::Vertical,
                                                                  .gap = 24,
                                                                  .paddingTop = 160,
                                                                  .horizontalAlign = engine::HAlign::Center});
    column->setWidth(640);
    auto title = std::make_shared<engine::Label>(spec_.id);
    title->setTextFormat(format(56, 0xFFFFFF, true));
    column->addChild(title);
    detail_ = std::make_shared<engine::Label>(received_);
    detail_->setTextFormat(format(22, 0xCCCCCC));
    detail_->setWordWrap(true);
    detail_->setWidth(600);
    column->addChild(detail_);
    // Six leaves still make one column of 360 by 72 buttons. The 13 of the home screen make two
    // columns, 280 + 16 + 280 = 576 wide within the 600 of the group, in seven rows.
    const bool twoColumns = spec_.leaves.size() > MAX_SINGLE_COLUMN;
    auto buttons = std::make_shared<engine::LayoutGroup>(engine::GroupLayout{
        .type = twoColumns ? engine::GroupLayout::Type::Tiled : engine::GroupLayout::Type::Vertical,
        .gap = 16,
        .horizontalAlign = engine::HAlign::Center,
        .requestedColumnCount = twoColumns ? 2 : 0,
        .verticalGap = 16});
    buttons->setWidth(600);
    column->addChild(buttons);
    for (const auto& leave : spec_.leaves) {
        auto button = std::make_shared<engine::Button>(leave.event);
        button->setSize(twoColumns ? 280 : 360, twoColumns ? 60 : 72);
        // The listener outlives this loop, so it holds its own copy of the name. The loop variable
        // hides the method leave(), hence the explicit this-> in the call.
        const std::string event = leave.event;
        listeners_.add(button->addEventListener(engine::Button::TRIGGERED,
                                                [this, event](engine::Event&) { (void)this->leave(event); }));
        buttons_[leave.event] = button;
        buttons->addChild(button);
    }
    addChild(column);
    for (const auto position : spec_.marquees) {
        common::OuterFrameBase::requestMarquee(this, position);
    }
    opened();
}

// Does nothing before initialize() has made the label and after dispose() has dropped it.
void PlaceholderScreen::setDetail(const std::string& text)
{
    if (detail_) {
        detail_->setText(text);
    }
}

std::shared_ptr<engine::Button> PlaceholderScreen::button(const std::string& event) const
{
    const auto found = buttons_.find(event);
    return found == buttons_.end() ? nullptr : found->second;
}

// Every refusal comes before the preparation, so a refused event leaves the slot untouched. A
// missing button does not refuse: a known event can also be run before initialize() has made the
// buttons.
bool PlaceholderScreen::leave(const std::string& event)
{
    const auto found = std::find_if(spec_.leaves.begin(), spec_.leaves.end(),
                                    [&event](const Leave& l) { return l.event == event; });
    const auto shown = button(event);
    if (found == spec_.leaves.end() || disposed() || (shown && !shown->isEnabled())) {
        return false;
    }
    // The navigator may dispose this screen while it dispatches.
    const auto keep = shared_from_this();
    if (found->prepare) {
        found->prepare(*this);
    }
    // For a deferred leave the result is true although the event has not been dispatched here; the
    // preparation has taken that over.
    if (!found->deferred) {
        dispatchEventWith(event);
    }
    return true;
}

// The listeners capture this, so they go first. found() and received() keep their values after
// disposal, while button() returns null for every event.
void PlaceholderScreen::dispose()
{
    listeners_.clear();
    buttons_.clear();
    detail_.reset();
    Component::dispose();
}

} // namespace vesk::placeholder
