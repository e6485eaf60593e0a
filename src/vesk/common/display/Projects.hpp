/*
 * Gives every shared project a named accessor, so that callers write no ids or paths themselves.
 * The accessors return references into the one list that all() returns, so an entry reached by
 * name and the same entry met while walking the list are the same object. A caller usually needs
 * just the id, which it passes to the asset lookup to get the loaded project. Nothing here loads a
 * file.
 */
#pragma once
// The catalogue of the shared sprite-animation projects: each entry's id, its file in the resource
// directory and the shared native loader options.

#include "vesk/sspjplayer/xml/LoaderOptions.hpp"
#include "vesk/sspjplayer/xml/ProjectInfo.hpp"

#include <memory>
#include <vector>

namespace vesk::common {

// Static members only. The tables behind them are made on first use, so no setup call is needed.
class Projects {
public:
    // There is no state to hold, so making an instance is a compile error.
    Projects() = delete;

    // The options of every entry: "nativeLz4" compression.
    [[nodiscard]] static const std::shared_ptr<const sspjplayer::LoaderOptions>& nativeOpts();

    // Each accessor is tied to its row by position, not by id. To add a project, declare it here,
    // then add its enumerator, its row and its definition in the source file, with the enumerator
    // and the row at the same place in their lists.
    [[nodiscard]] static const sspjplayer::ProjectInfo& ADV();
    [[nodiscard]] static const sspjplayer::ProjectInfo& AREA_MAP_ARROWS();
    [[nodiscard]] static const sspjplayer::ProjectInfo& AREA_MAP_DETAIL();
    [[nodiscard]] static const sspjplayer::ProjectInfo& AVATAR();
    [[nodiscard]] static const sspjplayer::ProjectInfo& AVATAR_EFFECT();
    [[nodiscard]] static const sspjplayer::ProjectInfo& ENEMY();
    [[nodiscard]] static const sspjplayer::ProjectInfo& HUNG_A();
    [[nodiscard]] static const sspjplayer::ProjectInfo& HUNG_B();
    [[nodiscard]] static const sspjplayer::ProjectInfo& HUNG_C();
    [[nodiscard]] static const sspjplayer::ProjectInfo& HUNG_STRENGTH();
    [[nodiscard]] static const sspjplayer::ProjectInfo& HUNG_BOSS();
    [[nodiscard]] static const sspjplayer::ProjectInfo& BONUS();
    [[nodiscard]] static const sspjplayer::ProjectInfo& BONUS_STAMP();
    [[nodiscard]] static const sspjplayer::ProjectInfo& CHARACTER_LIST();
    [[nodiscard]] static const sspjplayer::ProjectInfo& CHARACTER_LIST_DETAIL();
    [[nodiscard]] static const sspjplayer::ProjectInfo& CLOSET();
    [[nodiscard]] static const sspjplayer::ProjectInfo& COMMON();
    [[nodiscard]] static const sspjplayer::ProjectInfo& COMMON_UI();
    [[nodiscard]] static const sspjplayer::ProjectInfo& COMMON_3_2();
    [[nodiscard]] static const sspjplayer::ProjectInfo& COMMON_4();
    [[nodiscard]] static const sspjplayer::ProjectInfo& COMMON6();
    [[nodiscard]] static const sspjplayer::ProjectInfo& FORMATION();
    [[nodiscard]] static const sspjplayer::ProjectInfo& FORTUNE();
    [[nodiscard]] static const sspjplayer::ProjectInfo& FRIEND();
    [[nodiscard]] static const sspjplayer::ProjectInfo& FRIEND_DETAIL();
    [[nodiscard]] static const sspjplayer::ProjectInfo& LIBRARY();
    [[nodiscard]] static const sspjplayer::ProjectInfo& MISSION_BINGO();
    [[nodiscard]] static const sspjplayer::ProjectInfo& NEW_FLAG();
    [[nodiscard]] static const sspjplayer::ProjectInfo& POPUP();
    [[nodiscard]] static const sspjplayer::ProjectInfo& PROFILE();
    [[nodiscard]] static const sspjplayer::ProjectInfo& QUEST_TOP_MENU();
    [[nodiscard]] static const sspjplayer::ProjectInfo& SORT();
    [[nodiscard]] static const sspjplayer::ProjectInfo& START();
    [[nodiscard]] static const sspjplayer::ProjectInfo& STORY();
    [[nodiscard]] static const sspjplayer::ProjectInfo& SWEETS();
    [[nodiscard]] static const sspjplayer::ProjectInfo& SHOP();
    [[nodiscard]] static const sspjplayer::ProjectInfo& TOP();
    [[nodiscard]] static const sspjplayer::ProjectInfo& TOP_MENU();
    [[nodiscard]] static const sspjplayer::ProjectInfo& VOLUME_SETTING();
    [[nodiscard]] static const sspjplayer::ProjectInfo& GACHA();
    [[nodiscard]] static const sspjplayer::ProjectInfo& COMMON_PARTS_SSCE();
    // The one accessor whose name differs from its entry's id, which is HELP_ITEM.
    [[nodiscard]] static const sspjplayer::ProjectInfo& HELP_ITEM_SSCE();
    [[nodiscard]] static const sspjplayer::ProjectInfo& BATTLE_INFO_SSCE();
    [[nodiscard]] static const sspjplayer::ProjectInfo& GACHA4_SSCE();
    [[nodiscard]] static const sspjplayer::ProjectInfo& GACHA6_SSCE();

    // Every entry, in catalogue order.
    [[nodiscard]] static const std::vector<sspjplayer::ProjectInfo>& all();
};

} // namespace vesk::common
