/*
 * Feeds fixed inputs to the account helpers and compares what they return, covering identifiers,
 * sign-up input, reply texts and meters. The tests share no state, so they can run in any order.
 * Unusable input is reported through the return value, as nullopt, false or a fallback text, and
 * the cases sit mostly on the limits where that answer changes.
 */
#include "vesk/data/rules/AccountRules.hpp"

#include <gtest/gtest.h>

namespace vesk::data {
namespace {

TEST(AccountRulesTest, UidTextAndBytes)
{
    const auto bytes = uidBytes("0123abcd-0000-4000-8000-00000000000f");
    // ASSERT stops the test here, since the lines below dereference the optional.
    ASSERT_TRUE(bytes);
    EXPECT_EQ((*bytes)[0], 0x01);
    EXPECT_EQ((*bytes)[1], 0x23);
    EXPECT_EQ((*bytes)[2], 0xAB);
    EXPECT_EQ((*bytes)[3], 0xCD);
    EXPECT_EQ((*bytes)[15], 0x0F);
    // Parsing accepts lower case but the text comes back in upper case, so a round trip need not
    // reproduce the input string.
    EXPECT_EQ(uidText(*bytes), "0123ABCD-0000-4000-8000-00000000000F");
    // In turn: dashes missing, a non-hex digit, one digit short, a wrong separator, and empty
    // text.
    for (const char* bad :
         {"0123abcd00004000800000000000000f", "0123abcd-0000-4000-8000-00000000000g",
          "0123abcd-0000-4000-8000-00000000000", "0123abcd-0000-4000-8000+00000000000f", ""}) {
        EXPECT_EQ(uidBytes(bad), std::nullopt) << bad;
    }
}

TEST(AccountRulesTest, SignUpDateTextIsUtcWithMilliseconds)
{
    EXPECT_EQ(signUpDateText(1767225600123), "2026-01-01T00:00:00.123Z");
    EXPECT_EQ(signUpDateText(0), "1970-01-01T00:00:00.000Z");
    // Before the epoch the milliseconds still count forward within their second.
    EXPECT_EQ(signUpDateText(-1), "1969-12-31T23:59:59.999Z");
}

TEST(AccountRulesTest, SignUpBounds)
{
    EXPECT_EQ(platformId(true), 0u);
    EXPECT_EQ(platformId(false), 1u);
    struct Day {
        int month;
        int day;
        bool valid;
    };
    // No year is passed, so 29 February has to be accepted; month 13, month 0 and day 0 must be
    // refused.
    for (const Day d :
         {Day{2, 29, true}, Day{2, 30, false}, Day{4, 30, true}, Day{4, 31, false}, Day{1, 31, true},
          Day{12, 31, true}, Day{11, 31, false}, Day{13, 1, false}, Day{0, 1, false}, Day{5, 0, false}}) {
        EXPECT_EQ(isValidBirthday(d.month, d.day), d.valid) << d.month << "/" << d.day;
    }
    // Five characters fit and six do not.
    EXPECT_TRUE(isValidGivenName("ひなたさん"));
    EXPECT_FALSE(isValidGivenName("ひなたさまん"));
    EXPECT_FALSE(isValidGivenName(""));
    // Counting code points would give 3 and let this name through; the limit applies to UTF-16
    // units, two for each of these emoji.
    EXPECT_FALSE(isValidGivenName("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80")); // 3 emoji, 6 units
    EXPECT_TRUE(isValidNickname("abcdefgh"));
    EXPECT_FALSE(isValidNickname("abcdefghi"));
}

TEST(AccountRulesTest, ReplyTexts)
{
    // Success has no text here, whereas transferReplyText below has one for 0 as well.
    EXPECT_EQ(registerReplyText(0), std::nullopt);
    EXPECT_EQ(registerReplyText(2), "登録できない単語が含まれています");
    EXPECT_EQ(registerReplyText(1), "登録エラーが発生しました");
    EXPECT_EQ(gameStartReplyText(3), "登録エラーが発生しました");
    EXPECT_EQ(transferReplyText(0), "引き継ぎ処理に成功しました");
    EXPECT_EQ(transferReplyText(9), "引き継ぎ処理に失敗しました");
    // Thirteen characters are the longest code accepted; the next line has fourteen.
    EXPECT_TRUE(isSendableTransferCode("ABCDEFGHIJKLM"));
    EXPECT_FALSE(isSendableTransferCode("ABCDEFGHIJKLMN"));
    EXPECT_FALSE(isSendableTransferCode(""));
    EXPECT_EQ(maintenanceText(std::nullopt), "メンテナンス中です。");
    // An empty text is treated like a missing one, so the default message appears.
    EXPECT_EQ(maintenanceText(std::string()), "メンテナンス中です。");
    EXPECT_EQ(maintenanceText(std::string("21時まで")), "21時まで");
}

TEST(AccountRulesTest, MetersAndReloadDelay)
{
    struct Meter {
        std::uint32_t exp, current, next;
        double value;
    };
    // The meter is (exp - current) / (next - current), e.g. (150 - 100) / 100 = 0.5, held within 0
    // and 1. When both bounds are equal it reads full instead of dividing by zero.
    for (const Meter m : {Meter{150, 100, 200, 0.5}, Meter{50, 100, 200, 0.0}, Meter{300, 100, 200, 1.0},
                          Meter{5, 0, 0, 1.0}, Meter{100, 100, 100, 1.0}}) {
        EXPECT_DOUBLE_EQ(rankMeter(m.exp, m.current, m.next), m.value) << m.exp;
    }
    EXPECT_DOUBLE_EQ(staminaRatio(30, 60), 0.5);
    EXPECT_DOUBLE_EQ(staminaRatio(90, 60), 1.0);
    // A maximum of zero gives an empty gauge, the opposite of rankMeter's answer for an empty
    // span.
    EXPECT_DOUBLE_EQ(staminaRatio(0, 0), 0.0);
    EXPECT_EQ(staminaReloadDelay(0), std::nullopt);
    EXPECT_EQ(staminaReloadDelay(-5), std::nullopt);
    // The delay is the remainder after whole steps of 300000: 310000 leaves 10000. An exact
    // multiple such as 600000 gives a full step, not zero.
    EXPECT_EQ(staminaReloadDelay(310000), 10000.0);
    EXPECT_EQ(staminaReloadDelay(299999), 299999.0);
    EXPECT_EQ(staminaReloadDelay(600000), 300000.0);
}

} // namespace
} // namespace vesk::data
