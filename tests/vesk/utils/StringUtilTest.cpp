/*
 * Checks the text, path and time helpers of StringUtil. The text cases sit in a table of actual
 * and expected strings, while the time test pins the process's time zone so that its results don't
 * depend on the machine.
 */
#include "vesk/utils/StringUtil.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace vesk::utils {
namespace {

TEST(StringUtilTest, TextAndPathHelpers)
{
    struct Row {
        std::string actual;
        std::string expected;
    };
    // Trimming removes ASCII white space only, so no-break and ideographic spaces stay. Padding
    // never shortens a number. trimSuffix cuts at the last dot of the whole path, even one in a
    // directory name: "dir.v2/file" gives "dir".
    const Row rows[] = {
        {StringUtil::trim(" \t\r\na b\n "), "a b"},
        {StringUtil::trim("\u00A0x\u00A0"), "\u00A0x\u00A0"},
        {StringUtil::trim("\u3000x"), "\u3000x"},
        {StringUtil::trim(" \t "), ""},
        {StringUtil::zeroPad(7, 3), "007"},
        {StringUtil::zeroPad(1234, 3), "1234"},
        {StringUtil::zeroPad(0, 0), "0"},
        {StringUtil::dirname("a/b/c.png"), "a/b/"},
        {StringUtil::dirname("c.png"), ""},
        {StringUtil::basename("a/b/c.png"), "c.png"},
        {StringUtil::basename("a/"), ""},
        {StringUtil::basename("c.png"), "c.png"},
        {StringUtil::trimSuffix("dir/a.b.png"), "dir/a.b"},
        {StringUtil::trimSuffix("dir.v2/file"), "dir"},
        {StringUtil::trimSuffix("name"), "name"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].actual, rows[i].expected) << "row " << i;
    }
    EXPECT_TRUE(StringUtil::startWith("abc", ""));
    EXPECT_TRUE(StringUtil::endWith("abc", ""));
    EXPECT_TRUE(StringUtil::startWith("", ""));
    EXPECT_TRUE(StringUtil::startWith("ストーリー", "スト"));
    EXPECT_FALSE(StringUtil::startWith("abc", "B"));
    EXPECT_TRUE(StringUtil::endWith("a.xmlz", ".xmlz"));
    // The suffix is longer than the text, which must give false rather than a wrapped-around
    // offset.
    EXPECT_FALSE(StringUtil::endWith("z", "xz"));
}

// Sets TZ for its lifetime and then restores it; tzset makes the C library pick up each change.
class FixedTimeZone {
public:
    explicit FixedTimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ")) {
            // Copied before setenv, which may invalidate the pointer from getenv.
            old_ = old;
        }
        setenv("TZ", tz, 1);
        tzset();
    }
    ~FixedTimeZone()
    {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST(StringUtilTest, FormatTimestampInLocalTime)
{
    // POSIX counts the offset westward, so "JST-9" is nine hours ahead of UTC: 15:04:05 becomes
    // 00:04 on the next day.
    const FixedTimeZone tokyo("JST-9");
    using namespace std::chrono;
    // 2026-01-02 15:04:05 UTC.
    const system_clock::time_point t = sys_days{year{2026} / 1 / 2} + hours{15} + minutes{4} + seconds{5};
    EXPECT_EQ(StringUtil::formatTimestamp(t), "2026-01-03 00:04");
    EXPECT_EQ(StringUtil::formatTimestamp(sys_days{year{2026} / 3 / 9} + hours{0}), "2026-03-09 09:00");
    EXPECT_EQ(StringUtil::formatTimestamp(std::nullopt), "");
}

} // namespace
} // namespace vesk::utils
