/*
 * Pins the game's fixed tables and numbers to literal values, so that changing one in the headers
 * fails here until the expected value is changed too. The first test looks the main characters up
 * by id in three name tables and also probes ids that have no entry. The second compares numeric
 * constants row by row, then the values that need another type: a scale, two arrays and strings.
 * The tests share no state and can run in either order.
 */
#include "vesk/AssetsExtension.hpp"
#include "vesk/Constants.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vesk {
namespace {

// Counts characters of UTF-8 text.
std::size_t codePoints(std::string_view text)
{
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them
    // and they add nothing. The two bytes C3 A9 count as one character: C3 masks to 0xC0 and is
    // counted, A9 masks to 0x80 and is not.
    std::size_t n = 0;
    for (const char c : text) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

TEST(ConstantsTest, NameTablesHoldSixEntriesAndNothingOutside)
{
    // Ids start at 1 and this array at 0, hence the id - 1 below: id 6 is compared with "merith".
    const char* shortNames[] = {"kez", "brendal", "ulvie", "pemu", "oza", "merith"};
    for (const int id : Constants::ALL_MAIN_CHAR_ID) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Constants::CHAR_ID_TO_STRING[id], shortNames[id - 1]);
        const auto name = Constants::CHAR_ID_TO_NAME[id];
        EXPECT_EQ(std::count(name.begin(), name.end(), ' '), 1);
        // The space is part of the count, so a name of 4 to 6 characters has 3 to 5 besides it.
        // Counting bytes instead would break the limits for names outside ASCII.
        EXPECT_GE(codePoints(name), 4u);
        EXPECT_LE(codePoints(name), 6u);
        const auto roman = Constants::CHAR_ID_TO_ROMAN[id];
        const auto space = roman.find(' ');
        // Has to stop the test: with npos, space + 1 wraps round to 0 and the last check would
        // look at the first letter again and pass.
        ASSERT_NE(space, std::string_view::npos);
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(roman[0])));
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(roman[space + 1])));
    }
    // 0 and 7 are the direct neighbours of the valid range 1 to 6. An id without an entry must
    // give an empty text through the same subscript, not a failure.
    for (const int outside : {0, 7, -1, 100}) {
        EXPECT_TRUE(Constants::CHAR_ID_TO_STRING[outside].empty());
        EXPECT_TRUE(Constants::CHAR_ID_TO_NAME[outside].empty());
        EXPECT_TRUE(Constants::CHAR_ID_TO_ROMAN[outside].empty());
    }
}

TEST(ConstantsTest, ValuesOfTheTables)
{
    struct Row {
        long long actual;
        long long expected;
    };
    // The rows are widened to long long so that constants of different integer types fit one
    // table.
    const Row rows[] = {
        {Constants::STAGE_WIDTH, 640},
        {Constants::STAGE_HEIGHT, 1136},
        {Constants::PLATFORM_IOS, 0},
        {Constants::PLATFORM_ANDROID, 1},
        {Constants::NUM_NATIVE_LOADER_WORKERS, 4},
        {Constants::NUM_TUTORIALS, 8},
        {Constants::STAMINA_INCREMENT_MSEC, 300000},
        {Constants::JEWELS_TO_CONTINUE_BATTLE, 1},
        {Constants::RED_FONT_COLOR, 0x4D2C37},
        {Constants::RED_FONT_COLOR2, 0xEE0A5F},
        {Constants::AVATAR_WIDTH, 140},
        {Constants::AVATAR_HEIGHT, 240},
        {Constants::ITEM_THUMBNAIL_WIDTH, 128},
        {Constants::ITEM_SMALL_THUMBNAIL_HEIGHT, 64},
        {Constants::USER_ID_LENGTH, 8},
        {Constants::GIVEN_NAME_LENGTH, 5},
        {Constants::NICKNAME_LENGTH, 8},
        {Constants::MESSAGE_LENGTH, 20},
        {Constants::MIGRATION_CODE_LENGTH, 13},
        {Constants::RANK_MAX, 999},
        {Constants::TIMER_MAX, 3599},
        {Constants::DIFFICULTY_MAX, 6},
        {Constants::JEWEL_MAX, 999999},
        {Constants::GOLD_MAX, 99999999},
        {Constants::HP_MAX, 99999},
        {Constants::EXP_MAX, 999999999},
        {Constants::PRESENT_BOX_MAX, 300},
        {Constants::ITEM_BOX_MAX, 999},
        {Constants::RARITY_N, 1},
        {Constants::RARITY_SR, 5},
        {Constants::CHAR_ID_MERITH, 6},
        {Constants::CHAR_ID_ASSIST_CACHE, 100},
        {Constants::PARTY_SIZE, 5},
    };
    // A mismatch does not end the loop, so one run reports all wrong rows. The number printed
    // counts from 0 in the table above.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].actual, rows[i].expected) << "row " << i;
    }
    // Compared exactly as a double: a constant stored as float would differ from 1.6 and fail.
    EXPECT_EQ(Constants::AVATAR_LARGE_SCALE, 1.6);
    EXPECT_EQ(Constants::ALL_RARITIES, (std::array<int, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Constants::ALL_MAIN_CHAR_ID, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Constants::APP_NAME, "VESK");
    EXPECT_EQ(Constants::QUEST_AREA_MAP, "quest/a_map_xml/areaMap_01.xml");
    EXPECT_EQ(Constants::DEFAULT_FONT, "NotoSans");
    EXPECT_EQ(Constants::SCREEN_X_0TH_STORY_TUTORIAL, "0thStoryTutorial");
    EXPECT_EQ(Constants::SCREEN_MISSION_BINGO, "missionBingo");
    EXPECT_EQ(Constants::SCREEN_HEX_MAP, "hexMap");
    // The two ends are checked and the host between them is left open. The address has to end in
    // "?v=" so that a value can be appended directly.
    EXPECT_TRUE(Constants::INQUIRY_URL.starts_with("https://"));
    EXPECT_TRUE(Constants::INQUIRY_URL.ends_with("/contact/?v="));
    EXPECT_EQ(AssetsExtension::DEFAULT, ".rqz");
    EXPECT_EQ(AssetsExtension::CARD_IMAGE, ".jpg");
}

} // namespace
} // namespace vesk
