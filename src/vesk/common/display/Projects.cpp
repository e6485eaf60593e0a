/*
 * Holds the table of shared animation projects and hands out its entries by position. The table is
 * built on the first call of all(), which in turn builds the one options object that its rows are
 * given. Each named accessor indexes that table with its own enumerator, so the enum and the table
 * must keep the same order and length. Later calls return references into the same table and build
 * nothing.
 */
#include "vesk/common/display/Projects.hpp"

namespace vesk::common {

namespace {

// Positions in the table of all(), counted from 0: kADV is 0, kAVATAR is 3 and kGACHA6_SSCE is 44.
// A new project needs its enumerator and its row at the same place. A row put in one list alone
// shifts those after it, and their accessors then return a neighbour's project with no error.
enum Entry {
    kADV,
    kAREA_MAP_ARROWS,
    kAREA_MAP_DETAIL,
    kAVATAR,
    kAVATAR_EFFECT,
    kENEMY,
    kHUNG_A,
    kHUNG_B,
    kHUNG_C,
    kHUNG_STRENGTH,
    kHUNG_BOSS,
    kBONUS,
    kBONUS_STAMP,
    kCHARACTER_LIST,
    kCHARACTER_LIST_DETAIL,
    kCLOSET,
    kCOMMON,
    kCOMMON_UI,
    kCOMMON_3_2,
    kCOMMON_4,
    kCOMMON6,
    kFORMATION,
    kFORTUNE,
    kFRIEND,
    kFRIEND_DETAIL,
    kLIBRARY,
    kMISSION_BINGO,
    kNEW_FLAG,
    kPOPUP,
    kPROFILE,
    kQUEST_TOP_MENU,
    kSORT,
    kSTART,
    kSTORY,
    kSWEETS,
    kSHOP,
    kTOP,
    kTOP_MENU,
    kVOLUME_SETTING,
    kGACHA,
    kCOMMON_PARTS_SSCE,
    kHELP_ITEM_SSCE,
    kBATTLE_INFO_SSCE,
    kGACHA4_SSCE,
    kGACHA6_SSCE,
};

} // namespace

const std::shared_ptr<const sspjplayer::LoaderOptions>& Projects::nativeOpts()
{
    // A function-local static is built on first use, and the language guards that against two
    // threads arriving together. It is therefore ready when all() asks for it, even if that
    // happens while another file's globals are being initialised.
    static const auto options = std::make_shared<const sspjplayer::LoaderOptions>("nativeLz4");
    return options;
}

const std::vector<sspjplayer::ProjectInfo>& Projects::all()
{
    // The rows are in the order of the enum above. The first string is the id by which a project
    // is asked for, as NetworkView does with the one of POPUP, and the second is its file. The
    // vector is const and never grows, so references to its elements stay valid until the statics
    // are destroyed at exit.
    static const std::vector<sspjplayer::ProjectInfo> entries = {
        {"ADV", "all/adventure/adventure.ssae", nativeOpts()},
        {"AREA_MAP_ARROWS", "all/quest/quest_limit.ssae", nativeOpts()},
        {"AREA_MAP_DETAIL", "all/quest/quest.ssae", nativeOpts()},
        {"AVATAR", "avatar/animation/avatar_party.ssae", nativeOpts()},
        {"AVATAR_EFFECT", "avatar/animation/avatar_effect.ssae", nativeOpts()},
        {"ENEMY", "avatar/animation/avatar_enemy.ssae", nativeOpts()},
        {"HUNG_A", "avatar/animation/avatar_hung_a.ssae", nativeOpts()},
        {"HUNG_B", "avatar/animation/avatar_hung_b.ssae", nativeOpts()},
        {"HUNG_C", "avatar/animation/avatar_hung_c.ssae", nativeOpts()},
        {"HUNG_STRENGTH", "avatar/animation/avatar_hung_strength.ssae", nativeOpts()},
        {"HUNG_BOSS", "avatar/animation/avatar_hung_boss.ssae", nativeOpts()},
        {"BONUS", "all/bonus/bonus.ssae", nativeOpts()},
        {"BONUS_STAMP", "all/bonus/bonus_stamp.ssae", nativeOpts()},
        {"CHARACTER_LIST", "all/character_list/list.ssae", nativeOpts()},
        {"CHARACTER_LIST_DETAIL", "all/character_list/detail.ssae", nativeOpts()},
        {"CLOSET", "all/closet/closet.ssae", nativeOpts()},
        {"COMMON", "all/common/common.ssae", nativeOpts()},
        {"COMMON_UI", "all/sm/sm.ssae", nativeOpts()},
        {"COMMON_3_2", "all/common/common_3_2.ssae", nativeOpts()},
        {"COMMON_4", "all/common/common_4.ssae", nativeOpts()},
        {"COMMON6", "all/common/common_6.ssae", nativeOpts()},
        {"FORMATION", "all/formation/formation.ssae", nativeOpts()},
        {"FORTUNE", "all/bonus/fortune.ssae", nativeOpts()},
        {"FRIEND", "all/friend/friend.ssae", nativeOpts()},
        {"FRIEND_DETAIL", "all/quest/quest_friend_detail.ssae", nativeOpts()},
        {"LIBRARY", "all/library/library.ssae", nativeOpts()},
        {"MISSION_BINGO", "all/mission/mission.ssae", nativeOpts()},
        {"NEW_FLAG", "all/new/new.ssae", nativeOpts()},
        {"POPUP", "all/popup/popup.ssae", nativeOpts()},
        {"PROFILE", "all/profile/profile.ssae", nativeOpts()},
        {"QUEST_TOP_MENU", "all/quest/quest_select.ssae", nativeOpts()},
        {"SORT", "all/sort/sort.ssae", nativeOpts()},
        {"START", "all/start/start.ssae", nativeOpts()},
        {"STORY", "all/story/story.ssae", nativeOpts()},
        {"SWEETS", "all/top/home_sweet.ssae", nativeOpts()},
        {"SHOP", "all/shop/shop.ssae", nativeOpts()},
        {"TOP", "all/top/home_2.ssae", nativeOpts()},
        {"TOP_MENU", "all/menu/menu.ssae", nativeOpts()},
        {"VOLUME_SETTING", "all/volume/volume.ssae", nativeOpts()},
        {"GACHA", "all/gacha/gacha.ssae", nativeOpts()},
        {"COMMON_PARTS_SSCE", "all/common/parts.ssce", nativeOpts()},
        {"HELP_ITEM", "all/quest/quest2.ssce", nativeOpts()},
        {"BATTLE_INFO_SSCE", "all/battle/battle_info01.ssce", nativeOpts()},
        {"GACHA4_SSCE", "all/gacha/gacha4.ssce", nativeOpts()},
        {"GACHA6_SSCE", "all/gacha/gacha6.ssce", nativeOpts()},
    };
    return entries;
}

const sspjplayer::ProjectInfo& Projects::ADV()
{
    // The enumerator converts to the index without a cast. The operator checks no bounds, so an
    // enumerator without a row would read past the end of the table.
    return all()[kADV];
}

const sspjplayer::ProjectInfo& Projects::AREA_MAP_ARROWS()
{
    // Its file is quest_limit.ssae in the quest directory, which the name does not tell.
    return all()[kAREA_MAP_ARROWS];
}

const sspjplayer::ProjectInfo& Projects::AREA_MAP_DETAIL()
{
    return all()[kAREA_MAP_DETAIL];
}

const sspjplayer::ProjectInfo& Projects::AVATAR()
{
    return all()[kAVATAR];
}

const sspjplayer::ProjectInfo& Projects::AVATAR_EFFECT()
{
    return all()[kAVATAR_EFFECT];
}

const sspjplayer::ProjectInfo& Projects::ENEMY()
{
    // Stored beside the avatar files, as avatar_enemy.ssae.
    return all()[kENEMY];
}

const sspjplayer::ProjectInfo& Projects::HUNG_A()
{
    return all()[kHUNG_A];
}

const sspjplayer::ProjectInfo& Projects::HUNG_B()
{
    return all()[kHUNG_B];
}

const sspjplayer::ProjectInfo& Projects::HUNG_C()
{
    return all()[kHUNG_C];
}

const sspjplayer::ProjectInfo& Projects::HUNG_STRENGTH()
{
    return all()[kHUNG_STRENGTH];
}

const sspjplayer::ProjectInfo& Projects::HUNG_BOSS()
{
    return all()[kHUNG_BOSS];
}

const sspjplayer::ProjectInfo& Projects::BONUS()
{
    return all()[kBONUS];
}

const sspjplayer::ProjectInfo& Projects::BONUS_STAMP()
{
    return all()[kBONUS_STAMP];
}

const sspjplayer::ProjectInfo& Projects::CHARACTER_LIST()
{
    return all()[kCHARACTER_LIST];
}

const sspjplayer::ProjectInfo& Projects::CHARACTER_LIST_DETAIL()
{
    return all()[kCHARACTER_LIST_DETAIL];
}

const sspjplayer::ProjectInfo& Projects::CLOSET()
{
    return all()[kCLOSET];
}

const sspjplayer::ProjectInfo& Projects::COMMON()
{
    return all()[kCOMMON];
}

const sspjplayer::ProjectInfo& Projects::COMMON_UI()
{
    // Its file is all/sm/sm.ssae, not one of those in the common directory.
    return all()[kCOMMON_UI];
}

const sspjplayer::ProjectInfo& Projects::COMMON_3_2()
{
    return all()[kCOMMON_3_2];
}

const sspjplayer::ProjectInfo& Projects::COMMON_4()
{
    return all()[kCOMMON_4];
}

const sspjplayer::ProjectInfo& Projects::COMMON6()
{
    return all()[kCOMMON6];
}

const sspjplayer::ProjectInfo& Projects::FORMATION()
{
    return all()[kFORMATION];
}

const sspjplayer::ProjectInfo& Projects::FORTUNE()
{
    // Its file lies in the bonus directory, next to those of BONUS and BONUS_STAMP.
    return all()[kFORTUNE];
}

const sspjplayer::ProjectInfo& Projects::FRIEND()
{
    return all()[kFRIEND];
}

const sspjplayer::ProjectInfo& Projects::FRIEND_DETAIL()
{
    // Its file lies in the quest directory, unlike that of FRIEND.
    return all()[kFRIEND_DETAIL];
}

const sspjplayer::ProjectInfo& Projects::LIBRARY()
{
    return all()[kLIBRARY];
}

const sspjplayer::ProjectInfo& Projects::MISSION_BINGO()
{
    return all()[kMISSION_BINGO];
}

const sspjplayer::ProjectInfo& Projects::NEW_FLAG()
{
    return all()[kNEW_FLAG];
}

const sspjplayer::ProjectInfo& Projects::POPUP()
{
    // NetworkView takes the id of this entry to find the project for its maintenance dialog.
    return all()[kPOPUP];
}

const sspjplayer::ProjectInfo& Projects::PROFILE()
{
    return all()[kPROFILE];
}

const sspjplayer::ProjectInfo& Projects::QUEST_TOP_MENU()
{
    return all()[kQUEST_TOP_MENU];
}

const sspjplayer::ProjectInfo& Projects::SORT()
{
    return all()[kSORT];
}

const sspjplayer::ProjectInfo& Projects::START()
{
    return all()[kSTART];
}

const sspjplayer::ProjectInfo& Projects::STORY()
{
    return all()[kSTORY];
}

const sspjplayer::ProjectInfo& Projects::SWEETS()
{
    // Shares the directory all/top with TOP, whose file is home_2.ssae.
    return all()[kSWEETS];
}

const sspjplayer::ProjectInfo& Projects::SHOP()
{
    return all()[kSHOP];
}

const sspjplayer::ProjectInfo& Projects::TOP()
{
    return all()[kTOP];
}

const sspjplayer::ProjectInfo& Projects::TOP_MENU()
{
    return all()[kTOP_MENU];
}

const sspjplayer::ProjectInfo& Projects::VOLUME_SETTING()
{
    return all()[kVOLUME_SETTING];
}

const sspjplayer::ProjectInfo& Projects::GACHA()
{
    return all()[kGACHA];
}

const sspjplayer::ProjectInfo& Projects::COMMON_PARTS_SSCE()
{
    // From this entry to the end of the table the files end in .ssce instead of .ssae.
    return all()[kCOMMON_PARTS_SSCE];
}

const sspjplayer::ProjectInfo& Projects::HELP_ITEM_SSCE()
{
    // The id of this row is HELP_ITEM, without the suffix that the accessor and the enumerator
    // carry, so a lookup by id must use the short form.
    return all()[kHELP_ITEM_SSCE];
}

const sspjplayer::ProjectInfo& Projects::BATTLE_INFO_SSCE()
{
    return all()[kBATTLE_INFO_SSCE];
}

const sspjplayer::ProjectInfo& Projects::GACHA4_SSCE()
{
    return all()[kGACHA4_SSCE];
}

const sspjplayer::ProjectInfo& Projects::GACHA6_SSCE()
{
    // The last row, at index 44 of 45; an entry appended to the table goes after it, with its
    // enumerator after kGACHA6_SSCE.
    return all()[kGACHA6_SSCE];
}

} // namespace vesk::common
