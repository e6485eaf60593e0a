/*
 * Supplies the story player's two leaving events and decides what follows the story. The base
 * screen reads the slot before opened() runs, so opened() and onStoryEnd() both work from the copy
 * in found() and not from the slot, which the "close" preparation overwrites.
 */
#include "vesk/placeholder/AdvPlaceholder.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/screenparam/ADVScreenParam.hpp"
#include "vesk/screenparam/StoryScreenParam.hpp"

namespace vesk::placeholder {
namespace {

// Null when the slot held nothing, another record type or a null pointer, so callers need one
// test.
std::shared_ptr<screenparam::ADVScreenParam> advOf(const std::any& found)
{
    const auto* record = std::any_cast<std::shared_ptr<screenparam::ADVScreenParam>>(&found);
    return record != nullptr ? *record : nullptr;
}

} // namespace

AdvPlaceholder::AdvPlaceholder()
    : PlaceholderScreen(
          {"adv",
           Slot::Read,
           {{"close", [](PlaceholderScreen& screen) { static_cast<AdvPlaceholder&>(screen).onStoryEnd(); }},
            {"home", [](PlaceholderScreen& screen) { screen.screenArgs()->clearParameter(); }}},
           {}})
{
}

void AdvPlaceholder::opened()
{
    const auto record = advOf(found());
    if (!record || record->scenarioId.empty()) {
        // Leaving waits for a frame event because opened() still runs inside initialize();
        // resetting the handle makes it happen once.
        frame_ = addEventListener(ENTER_FRAME, [this](engine::Event&) {
            frame_.reset();
            (void)leave("home");
        });
        return;
    }
    if (record->disableExitButton) {
        button("home")->setIsEnabled(false);
    }
}

void AdvPlaceholder::onStoryEnd()
{
    const auto record = advOf(found());
    // Without a record the slot stays as it is, and leave() still dispatches "close".
    if (!record) {
        return;
    }
    if (record->scenarioId == PROLOGUE_SCENARIO) {
        Vesk::completeTutorial("0thStoryTutorial");
    } else if (record->scenarioId == FIRST_SCENARIO) {
        Vesk::completeTutorial("1stStoryTutorial");
    }
    auto back = std::make_shared<screenparam::StoryScreenParam>();
    // A link that fails the check leaves screenJump unset, so the next record carries no jump.
    if (screenparam::ScreenJumpParam::isValidUrn(record->returnLink)) {
        back->screenJump.emplace(record->returnLink);
    }
    screenArgs()->nextScreenParameter = std::move(back);
}

} // namespace vesk::placeholder
