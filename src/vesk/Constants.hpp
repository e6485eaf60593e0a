#pragma once
// The application-wide fixed values: stage, fonts and colours, protocol platform numbers, value
// limits, input lengths, rarities, main characters with their name tables, screen ids and tutorial
// flag keys. Build settings (contact and social pages, analytics) come from CMake options.

#include "vesk/BuildSettings.hpp"
#include "vesk/CharNameTable.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace vesk {

struct Constants {
    Constants() = delete;

    // Application, stage and protocol.
    static constexpr std::string_view APP_NAME = "VESK";
    static constexpr int STAGE_WIDTH = 640;
    static constexpr int STAGE_HEIGHT = 1136;
    static constexpr std::string_view INQUIRY_URL = build::INQUIRY_URL;
    static constexpr std::string_view TWITTER_URL = build::TWITTER_URL;
    static constexpr std::string_view LOADING_BUNDLE_NAME = "loadingBundle";
    static constexpr int PLATFORM_IOS = 0;
    static constexpr int PLATFORM_ANDROID = 1;
    static constexpr int NUM_NATIVE_LOADER_WORKERS = 4;
    static constexpr int NUM_TUTORIALS = 8;
    static constexpr std::string_view QUEST_AREA_MAP = "quest/a_map_xml/areaMap_01.xml";
    static constexpr int STAMINA_INCREMENT_MSEC = 300000;
    static constexpr int JEWELS_TO_CONTINUE_BATTLE = 1;

    // Fonts and colours.
    static constexpr std::string_view DEFAULT_FONT = "NotoSans";
    static constexpr std::string_view POWER_FONT = "powerFont";
    static constexpr std::string_view NUMBER_FONT = "numberFont";
    static constexpr std::string_view TIME_FONT = "timeFont";
    static constexpr std::uint32_t RED_FONT_COLOR = 0x4D2C37;
    static constexpr std::uint32_t RED_FONT_COLOR2 = 0xEE0A5F;

    // Sizes.
    static constexpr int AVATAR_WIDTH = 140;
    static constexpr int AVATAR_HEIGHT = 240;
    static constexpr double AVATAR_LARGE_SCALE = 1.6;
    static constexpr int ITEM_THUMBNAIL_WIDTH = 128;
    static constexpr int ITEM_THUMBNAIL_HEIGHT = 128;
    static constexpr int ITEM_SMALL_THUMBNAIL_WIDTH = 64;
    static constexpr int ITEM_SMALL_THUMBNAIL_HEIGHT = 64;

    // Input lengths (characters).
    static constexpr int USER_ID_LENGTH = 8;
    static constexpr int GIVEN_NAME_LENGTH = 5;
    static constexpr int NICKNAME_LENGTH = 8;
    static constexpr int MESSAGE_LENGTH = 20;
    static constexpr int MIGRATION_CODE_LENGTH = 13;

    // Value limits.
    static constexpr int RANK_MAX = 999;
    static constexpr int TIMER_MAX = 3599;
    static constexpr int STAMINA_MAX = 999;
    static constexpr int FRIENDS_MAX = 99;
    static constexpr int CARDS_MAX = 99;
    static constexpr int STILLS_MAX = 99;
    static constexpr int COSTUMES_MAX = 99;
    static constexpr int DIFFICULTY_MIN = 0;
    static constexpr int DIFFICULTY_MAX = 6;
    static constexpr int JEWEL_MAX = 999999;
    static constexpr int GOLD_MAX = 99999999;
    static constexpr int CHAR_LEVEL_MAX = 999;
    static constexpr int HP_MAX = 99999;
    static constexpr int ATTACK_MAX = 99999;
    static constexpr int FRIEND_POINT_MAX = 999;
    static constexpr int EXP_MAX = 999999999;
    static constexpr int PRESENT_BOX_MAX = 300;
    static constexpr int ITEM_BOX_MAX = 999;

    // Rarities, equal to the protocol's rarity values.
    static constexpr int RARITY_N = 1;
    static constexpr int RARITY_HN = 2;
    static constexpr int RARITY_R = 3;
    static constexpr int RARITY_HR = 4;
    static constexpr int RARITY_SR = 5;
    static constexpr std::array<int, 5> ALL_RARITIES{RARITY_N, RARITY_HN, RARITY_R, RARITY_HR, RARITY_SR};

    // Main characters.
    static constexpr int CHAR_ID_KEZ = 1;
    static constexpr int CHAR_ID_BRENDAL = 2;
    static constexpr int CHAR_ID_ULVIE = 3;
    static constexpr int CHAR_ID_PEMU = 4;
    static constexpr int CHAR_ID_OZA = 5;
    static constexpr int CHAR_ID_MERITH = 6;
    static constexpr int CHAR_ID_FIRST = 1;
    static constexpr int CHAR_ID_LAST = 6;
    // The assist friend's avatar is cached under its character id plus this.
    static constexpr int CHAR_ID_ASSIST_CACHE = 100;
    static constexpr int PARTY_SIZE = 5;
    // The members of a battle's party: the five of the formation and the assist's character.
    static constexpr int BATTLE_PARTY_SIZE = 6;
    static constexpr std::array<int, 6> ALL_MAIN_CHAR_ID{CHAR_ID_KEZ,  CHAR_ID_BRENDAL, CHAR_ID_ULVIE,
                                                         CHAR_ID_PEMU, CHAR_ID_OZA,     CHAR_ID_MERITH};

    // Short lower-case names, the parts of asset and part names.
    static constexpr CharNameTable CHAR_ID_TO_STRING{{"kez", "brendal", "ulvie", "pemu", "oza", "merith"}};
    // Display names in Japanese and romanised full names.
    static const CharNameTable CHAR_ID_TO_NAME;
    static const CharNameTable CHAR_ID_TO_ROMAN;

    // Screen ids; most are also tutorial flag keys and analytics screen names.
    static constexpr std::string_view SCREEN_X_0TH_STORY_TUTORIAL = "0thStoryTutorial";
    static constexpr std::string_view SCREEN_X_1ST_STORY_TUTORIAL = "1stStoryTutorial";
    static constexpr std::string_view SCREEN_X_2ND_STORY_TUTORIAL = "2ndStoryTutorial";
    static constexpr std::string_view SCREEN_BOOT = "boot";
    static constexpr std::string_view SCREEN_HOME = "home";
    static constexpr std::string_view SCREEN_STORY = "story";
    static constexpr std::string_view SCREEN_QUEST = "quest";
    static constexpr std::string_view SCREEN_GACHA = "gacha";
    static constexpr std::string_view SCREEN_SHOP = "shop";
    static constexpr std::string_view SCREEN_CLOSET = "closet";
    static constexpr std::string_view SCREEN_LIBRARY = "library";
    static constexpr std::string_view SCREEN_CHARACTER_LIST = "characterList";
    static constexpr std::string_view SCREEN_PROFILE = "profile";
    static constexpr std::string_view SCREEN_ITEM_BOX = "itemBox";
    static constexpr std::string_view SCREEN_MISC_MENU = "miscMenu";
    static constexpr std::string_view SCREEN_TUTORIAL_MENU = "tutorialMenu";
    static constexpr std::string_view SCREEN_FRIEND_MENU = "friendMenu";
    static constexpr std::string_view SCREEN_RULE = "rule";
    static constexpr std::string_view SCREEN_MIGRATION = "migration";
    static constexpr std::string_view SCREEN_MISSION_BINGO = "missionBingo";
    static constexpr std::string_view SCREEN_ADV = "adv";
    static constexpr std::string_view SCREEN_HEX_MAP = "hexMap";
    static constexpr std::string_view SCREEN_BATTLE = "battle";
    static constexpr std::string_view SCREEN_WIN = "win";
    static constexpr std::string_view SCREEN_LOSE = "lose";
};

} // namespace vesk
