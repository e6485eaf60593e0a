#include "vesk/placeholder/PlaceholderScreens.hpp"

#include "vesk/placeholder/HomePlaceholder.hpp"
#include "vesk/placeholder/PlaceholderScreen.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"

#include "engine/app/Error.hpp"

namespace vesk::placeholder {
namespace {

using Slot = PlaceholderScreen::Slot;
using Leave = PlaceholderScreen::Leave;
using screenparam::HexMapScreenParam;
using screenparam::ScreenJumpParam;

constexpr std::uint32_t SAMPLE_AREA = 1;

// Null when the screen was handed nothing or a parameter of another type, so callers must check.
// The result shares ownership with the record found and is no copy of it.
std::shared_ptr<HexMapScreenParam> questRecord(const PlaceholderScreen& screen)
{
    // The pointer form of any_cast answers null on a type mismatch, where the reference form would
    // throw.
    const auto* found = std::any_cast<std::shared_ptr<HexMapScreenParam>>(&screen.found());
    return found != nullptr ? *found : nullptr;
}

// The record the screen got, or a new one of the sample area, at the given phase.
Leave withQuest(const char* event, int phase)
{
    // The phase is captured by value because the action runs after withQuest has returned.
    return {event, [phase](PlaceholderScreen& screen) {
                auto record = questRecord(screen);
                if (!record) {
                    record = std::make_shared<HexMapScreenParam>(phase, "placeholder", SAMPLE_AREA, "", "", 0,
                                                                 0, 0, nullptr, nullptr, nullptr, nullptr);
                }
                // Set outside the branch so that a received record moves on too. It is changed in
                // place, so other holders of the same record see the new phase.
                record->phase = phase;
                screen.screenArgs()->nextScreenParameter = record;
            }};
}

// Back to the area of the quest, as the board and the results leave.
Leave toArea(const char* event, const std::optional<std::string>& prevScreen)
{
    // prevScreen is copied into the action; callers pass temporaries that are gone when the action
    // runs.
    return {event, [prevScreen](PlaceholderScreen& screen) {
                const auto record = questRecord(screen);
                // A record with areaId 7 leads to area 7; without a record the jump goes to area
                // 1.
                const auto area = static_cast<int>(record ? record->areaId : SAMPLE_AREA);
                screen.screenArgs()->nextScreenParameter =
                    std::make_shared<ScreenJumpParam>(ScreenJumpParam::buildForQuestArea(area, prevScreen));
            }};
}

PlaceholderScreen::Spec menu(const std::string& id, std::vector<std::uint32_t> marquees = {})
{
    return {id, Slot::Ignore, {{"closed", {}}}, std::move(marquees)};
}

// Ids are matched exactly and by case. A new screen needs a branch here, or factoryOf throws for
// it.
PlaceholderScreen::Spec specOf(const std::string& id)
{
    if (id == "missionBingo" || id == "shop") {
        return {id, Slot::ReadAndClear, {{"closed", {}}}, {}};
    }
    if (id == "characterList") {
        return menu(id, {4});
    }
    if (id == "friendMenu") {
        return menu(id, {8});
    }
    if (id == "library" || id == "profile" || id == "itemBox" || id == "miscMenu" || id == "tutorialMenu" ||
        id == "rule" || id == "migration") {
        return menu(id);
    }
    if (id == "quest") {
        return {id,
                Slot::ReadAndClear,
                {withQuest("hexMap", HexMapScreenParam::PHASE_INIT), {"close", {}}},
                {23}};
    }
    // "battle" and "win" pass the record on with its new phase, while "close" hands over a jump
    // and no previous screen.
    if (id == "hexMap") {
        return {id,
                Slot::ReadAndClear,
                {withQuest("battle", HexMapScreenParam::PHASE_BATTLE),
                 withQuest("win", HexMapScreenParam::PHASE_RESULT), toArea("close", std::nullopt)},
                {}};
    }
    if (id == "battle") {
        return {id,
                Slot::Read,
                {withQuest("close", HexMapScreenParam::PHASE_BATTLE),
                 withQuest("lose", HexMapScreenParam::PHASE_BATTLE)},
                {}};
    }
    // Both results name "win" as the previous screen, the text Quest::initialize compares with
    // before it asks for the player info.
    if (id == "win" || id == "lose") {
        return {id, Slot::Read, {toArea("close", std::string("win"))}, {}};
    }
    if (id == "gacha") {
        return {id,
                Slot::ReadAndClear,
                {{"shop",
                  [](PlaceholderScreen& screen) {
                      screen.screenArgs()->nextScreenParameter =
                          std::make_shared<ScreenJumpParam>("urn:shop:gacha");
                  }}},
                {30}};
    }
    if (id == "story") {
        // Reads its jump and leaves for the story player; the shell registers the menu itself.
        return {id, Slot::ReadAndClear, {{"adv", {}}}, {}};
    }
    if (id == "adv") {
        // Plays nothing: the story player leaves by the end of a story or by home.
        return {id, Slot::Read, {{"close", {}}, {"home", {}}}, {}};
    }
    if (id == "closet") {
        return {id, Slot::Ignore, {}, {40}};
    }
    throw engine::Error("no placeholder for screen " + id);
}

} // namespace

engine::ScreenNavigator::ScreenFactory factoryOf(const std::string& id)
{
    // Home must be caught before specOf, which has no entry for it and would throw.
    if (id == "home") {
        return [] { return std::make_shared<HomePlaceholder>(); };
    }
    // The spec is resolved here, so an unknown id fails when the factory is requested and not when
    // a screen is made. The factory keeps its own copy for repeated calls.
    auto spec = specOf(id);
    return [spec] { return std::make_shared<PlaceholderScreen>(spec); };
}

} // namespace vesk::placeholder
