/*
 * Exercises the key-value store and the uiid file of LinuxPlatformContext in a temporary
 * directory. Most tests write through one context and read through another on the same directory,
 * so what they see must have gone through the disk. Damaged and half-written files are placed by
 * hand between the two.
 */
#include "native/platformutil/LinuxPlatformContext.hpp"

#include "native/platformutil/AtomicFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vesk::native {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory. The process id in its name keeps parallel runs apart, and
// SetUp removes what an earlier run with the same id may have left.
class LinuxPlatformContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vesk-platform-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    [[nodiscard]] std::string storePath() const
    {
        return (dir / LinuxPlatformContext::kStoreFileName).string();
    }

    fs::path dir;
};

TEST_F(LinuxPlatformContextTest, RecordsOfOneCallLandInOrderInOneWrite)
{
    LinuxPlatformContext platform(dir.string());
    platform.setDefaults({{"resVersion", "3"}});
    platform.setDefaults(
        {{"setting", "{\"bgmVolume\":0.2}"}, {"resVersion", "4"}, {"setting", std::nullopt}});
    // Two calls make two writes, although the second carries three records. They apply in order:
    // "setting" is set and then removed by its nullopt, so it ends up absent.
    EXPECT_EQ(platform.store().writes(), 2U);
    EXPECT_EQ(platform.getDefaults("resVersion"), "4");
    EXPECT_EQ(platform.getDefaults("setting"), std::nullopt);
    EXPECT_EQ(platform.getDefaults("never"), std::nullopt);
}

TEST_F(LinuxPlatformContextTest, ASecondProcessReadsWhatTheFirstWrote)
{
    {
        LinuxPlatformContext first(dir.string());
        first.setDefaults({{"loginData", "{\"playerId\":7}"}, {"appVersion", "1.0.0"}});
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code, since a failed expectation in it would not reach
    // the parent's results. _exit skips the exit handlers and stream buffers inherited from the
    // parent.
    if (child == 0) {
        LinuxPlatformContext second(dir.string());
        const bool same = second.getDefaults("loginData") == "{\"playerId\":7}" &&
                          second.getDefaults("appVersion") == "1.0.0";
        ::_exit(same ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(LinuxPlatformContextTest, ClearEmptiesTheStoreButKeepsTheUiid)
{
    std::string uiid;
    {
        LinuxPlatformContext platform(dir.string());
        uiid = platform.getUIID().value_or("");
        EXPECT_TRUE(UiidFile::isWellFormed(uiid)) << uiid;
        platform.setDefaults({{"setting", "a"}, {"tutorialFlags", "{}"}, {"purchase", "p"}});
        platform.clearDefaults();
        // Includes keys that were never set, which must read as absent just like the cleared ones.
        for (const char* key : {"setting", "loginData", "configCache", "tutorialFlags", "resVersion",
                                "appVersion", "purchase"}) {
            EXPECT_EQ(platform.getDefaults(key), std::nullopt) << key;
        }
        EXPECT_EQ(platform.getUIID(), uiid);
    }
    // A fresh context shows that both the clearing and the uiid reached the disk, not just the
    // memory of the first one.
    LinuxPlatformContext nextRun(dir.string());
    EXPECT_EQ(nextRun.getUIID(), uiid);
    EXPECT_EQ(nextRun.getDefaults("setting"), std::nullopt);
}

TEST_F(LinuxPlatformContextTest, FilesAreOwnerOnly)
{
    LinuxPlatformContext platform(dir.string());
    platform.setDefaults({{"k", "v"}});
    (void)platform.getUIID();
    // Both files exist by now: setDefaults wrote the store and getUIID made the uiid file. The
    // mask 0777 drops the file type bits from st_mode.
    for (const char* name : {LinuxPlatformContext::kStoreFileName, LinuxPlatformContext::kUiidFileName}) {
        struct stat info {};
        ASSERT_EQ(::stat((dir / name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 0777, 0600U) << name;
    }
}

TEST_F(LinuxPlatformContextTest, ATemporaryFileOfAKilledWriterNeverHidesTheLastGoodContent)
{
    {
        LinuxPlatformContext platform(dir.string());
        platform.setDefaults({{"resVersion", "12"}});
    }
    // Leaves JSON cut off in the middle of a key, as a writer killed before its rename would. The
    // next context must read the complete store and remove this remnant.
    std::ofstream(storePath() + ".tmp") << "{\"version\":1,\"entries\":{\"resVer";
    LinuxPlatformContext platform(dir.string());
    EXPECT_EQ(platform.getDefaults("resVersion"), "12");
    EXPECT_FALSE(fs::exists(storePath() + ".tmp"));
}

TEST_F(LinuxPlatformContextTest, AStoreThatDoesNotParseIsKeptAsideAndTheStoreStartsEmpty)
{
    std::string uiid;
    {
        LinuxPlatformContext platform(dir.string());
        uiid = platform.getUIID().value_or("");
    }
    // Overwrites only the store, so the uiid must come through unchanged while the unreadable text
    // moves to ".corrupt".
    std::ofstream(storePath()) << "not json";
    LinuxPlatformContext platform(dir.string());
    EXPECT_EQ(platform.getDefaults("resVersion"), std::nullopt);
    EXPECT_EQ(AtomicFile::read(storePath() + ".corrupt"), "not json");
    EXPECT_EQ(platform.getUIID(), uiid);
    platform.setDefaults({{"resVersion", "1"}});
    // Reads through a new context, which proves that the store can be written again after the
    // damage.
    EXPECT_EQ(LinuxPlatformContext(dir.string()).getDefaults("resVersion"), "1");
}

TEST_F(LinuxPlatformContextTest, DeviceInfoIsAnUnknownModel)
{
    LinuxPlatformContext platform(dir.string());
    DeviceInfo info;
    platform.getDeviceInfo(info);
    EXPECT_EQ(info.model, "UNKNOWN");
    EXPECT_FALSE(info.version.has_value());
}

TEST(UiidFileTest, RandomUiidsAreWellFormedAndDiffer)
{
    const std::string a = UiidFile::makeRandom();
    EXPECT_TRUE(UiidFile::isWellFormed(a)) << a;
    EXPECT_NE(a, UiidFile::makeRandom());
    // In order: empty, the right length of 36 but without dashes, a final 'g' that is no hex
    // digit, and one character too short.
    for (const char* bad : {"", "0123456789abcdef0123456789abcdef0123",
                            "01234567-89ab-cdef-0123-456789abcdeg", "01234567-89ab-cdef-0123-456789abcde"}) {
        EXPECT_FALSE(UiidFile::isWellFormed(bad)) << bad;
    }
}

} // namespace
} // namespace vesk::native
