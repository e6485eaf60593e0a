/*
 * Checks how DeviceUtil classifies a system, how AndroidBuildProp reads its three properties, and
 * how FileUtil returns a text file. The parameterised tests install hand-written facts through
 * DeviceUtil::useFacts, which replaces state shared by the whole process, then compare
 * DeviceUtil's answers with one row of expected values. Because that state outlives a test, the
 * fixture puts the default facts back after each case. The property and file tests instead read
 * fixture files or a temporary directory and touch no shared state.
 */
#include "vesk/utils/AndroidBuildProp.hpp"
#include "vesk/utils/DeviceUtil.hpp"
#include "vesk/utils/FileUtil.hpp"

#include "native/support/WriteFile.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

namespace vesk::utils {
namespace {

// Facts a test sets, so that every system's branch runs on this machine.
class InjectedFacts final : public DeviceUtil::Facts {
public:
    // Takes the values by value and moves them into the members, so the object owns its facts and
    // stays valid after the row that supplied them is gone.
    InjectedFacts(std::string manufacturer, std::string description, native::DeviceInfo info)
        : manufacturer_(std::move(manufacturer)), description_(std::move(description)), info_(std::move(info))
    {
    }
    [[nodiscard]] std::string manufacturer() const override { return manufacturer_; }
    [[nodiscard]] std::string osDescription() const override { return description_; }
    [[nodiscard]] native::DeviceInfo deviceInfo() const override { return info_; }

private:
    std::string manufacturer_;
    std::string description_;
    native::DeviceInfo info_;
};

// One system: the facts to inject, followed by the answers expected from DeviceUtil. The rows are
// initialised by position, so a reordered or inserted field shifts the values after it and all
// rows must change with it.
struct FactsCase {
    // Becomes the suffix of the test's name. GoogleTest accepts only letters, digits and
    // underscores there, and the names must differ within the suite, hence "android10_3_1" rather
    // than dots.
    std::string name;
    std::string manufacturer;
    // Free text from the system. In the rows below only iOS takes its version from it; Android
    // takes it from info.version.
    std::string description;
    native::DeviceInfo info;
    // Compared with DeviceUtil::osType() as a plain number, so renumbering the constants there
    // breaks these rows.
    int type;
    std::string letter;
    std::string typeString;
    bool desktop;
    // Major and minor part only: "10.3.1" is expected as 10.3 and "9.3.5" as 9.3, while an unknown
    // version is 0. The complete text is checked through versionFull.
    double version;
    std::string versionFull;
    std::string model;
    std::string os;
};

// Passing null to useFacts drops the injected facts after each case, even a failed one, so that
// later tests don't see a pretended system.
class DeviceUtilTest : public ::testing::TestWithParam<FactsCase> {
protected:
    void TearDown() override { DeviceUtil::useFacts(nullptr); }
};

TEST_P(DeviceUtilTest, DetectsTheSystemFromItsFacts)
{
    const auto& c = GetParam();
    // Must also forget what an earlier case detected: the next check wants the undetected letter
    // even when an Android or iOS case ran before in the same process.
    DeviceUtil::useFacts(std::make_shared<InjectedFacts>(c.manufacturer, c.description, c.info));
    // Has to stay ahead of the other queries. The letter is "d" until detection has run, and
    // asking for it doesn't start detection; for Android the same call gives "a" further down,
    // after isDesktop, isMobile and osType have been asked.
    EXPECT_EQ(DeviceUtil::osTypeLetter(), "d") << "nothing detected yet";
    EXPECT_EQ(DeviceUtil::isDesktop(), c.desktop);
    EXPECT_EQ(DeviceUtil::isMobile(), !c.desktop);
    EXPECT_EQ(DeviceUtil::osType(), c.type);
    EXPECT_EQ(DeviceUtil::osTypeLetter(), c.letter);
    EXPECT_EQ(DeviceUtil::osTypeString(), c.typeString);
    EXPECT_DOUBLE_EQ(DeviceUtil::osVersion(), c.version);
    EXPECT_EQ(DeviceUtil::osVersionFull(), c.versionFull);
    EXPECT_EQ(DeviceUtil::model(), c.model);
    // The system's name, a space and the full version, so a missing version shows up as "iOS
    // UNKNOWN_OS_VERSION" rather than as a bare name.
    EXPECT_EQ(DeviceUtil::os(), c.os);
    // Of the systems listed, iOS alone is expected to enable asynchronous textures.
    EXPECT_EQ(DeviceUtil::asyncTextureEnabled(), c.type == DeviceUtil::IOS);
}

// The rows pair each system with its edge cases. A model of "UNKNOWN" and an empty one both come
// out as "UNKNOWN_MODEL". Windows and Mac descriptions carry a number, yet their version stays 0
// and "UNKNOWN_OS_VERSION", since it isn't read for desktops. For iOS, "iPhone OS 9.3.5 iPhone8,1"
// must yield "9.3.5" without picking up the digits of the model, and "iPhone OS" alone must yield
// no version.
INSTANTIATE_TEST_SUITE_P(Systems, DeviceUtilTest,
                         ::testing::Values(FactsCase{"linux",
                                                     "Linux",
                                                     "Linux 6.1",
                                                     {.model = "UNKNOWN"},
                                                     1,
                                                     "d",
                                                     "Other",
                                                     true,
                                                     0,
                                                     "UNKNOWN_OS_VERSION",
                                                     "UNKNOWN_MODEL",
                                                     "Unknown UNKNOWN_OS_VERSION"},
                                           FactsCase{"android14",
                                                     "Android Linux",
                                                     "",
                                                     {.model = "Pixel 8", .version = "14"},
                                                     3,
                                                     "a",
                                                     "Android",
                                                     false,
                                                     14,
                                                     "14",
                                                     "Pixel 8",
                                                     "Android 14"},
                                           FactsCase{"android10_3_1",
                                                     "Android Linux",
                                                     "",
                                                     {.model = "SO-01", .version = "10.3.1"},
                                                     3,
                                                     "a",
                                                     "Android",
                                                     false,
                                                     10.3,
                                                     "10.3.1",
                                                     "SO-01",
                                                     "Android 10.3.1"},
                                           FactsCase{"ios",
                                                     "iOS",
                                                     "iPhone OS 9.3.5 iPhone8,1",
                                                     {.model = "iPhone8,1"},
                                                     2,
                                                     "i",
                                                     "iOS",
                                                     false,
                                                     9.3,
                                                     "9.3.5",
                                                     "iPhone8,1",
                                                     "iOS 9.3.5"},
                                           FactsCase{"ios_without_version",
                                                     "iOS",
                                                     "iPhone OS",
                                                     {.model = "iPad"},
                                                     2,
                                                     "i",
                                                     "iOS",
                                                     false,
                                                     0,
                                                     "UNKNOWN_OS_VERSION",
                                                     "iPad",
                                                     "iOS UNKNOWN_OS_VERSION"},
                                           FactsCase{"windows",
                                                     "Windows",
                                                     "Windows 10",
                                                     {},
                                                     4,
                                                     "d",
                                                     "Other",
                                                     true,
                                                     0,
                                                     "UNKNOWN_OS_VERSION",
                                                     "UNKNOWN_MODEL",
                                                     "Windows UNKNOWN_OS_VERSION"},
                                           FactsCase{"mac",
                                                     "Mac",
                                                     "Mac OS 14.1",
                                                     {},
                                                     5,
                                                     "d",
                                                     "Other",
                                                     true,
                                                     0,
                                                     "UNKNOWN_OS_VERSION",
                                                     "UNKNOWN_MODEL",
                                                     "Mac UNKNOWN_OS_VERSION"}),
                         [](const auto& info) { return info.param.name; });

// Runs on the real facts instead of injected ones, so it holds only on a host that is detected as
// an unknown desktop, like the "linux" row above. osType is asked first for the same reason as in
// the parameterised test: the letter alone doesn't start detection.
TEST(DeviceUtilHostTest, ThisMachineIsAnUnknownDesktop)
{
    DeviceUtil::useFacts(nullptr);
    EXPECT_EQ(DeviceUtil::osType(), DeviceUtil::UNKNOWN);
    EXPECT_TRUE(DeviceUtil::isDesktop());
    EXPECT_EQ(DeviceUtil::osTypeLetter(), "d");
    EXPECT_EQ(DeviceUtil::osTypeString(), "Other");
    EXPECT_EQ(DeviceUtil::model(), "UNKNOWN_MODEL");
}

TEST(AndroidBuildPropTest, PrefixRuleValueUpToASecondEqualsAndEarlyStop)
{
    const AndroidBuildProp props(std::string(VESK_FIXTURES) + "/vesk/utils/build.prop");
    // A later line can replace a value already found, as long as reading hasn't stopped.
    EXPECT_EQ(props.osReleaseVersion, "14") << "a longer name with the prefix counts and overwrites";
    EXPECT_EQ(props.productModel, "Pixel");
    EXPECT_EQ(props.buildId, "OLD1") << "reading stops once all three are found";
    // No error means that all three properties were found.
    EXPECT_FALSE(props.hasError());
}

TEST(AndroidBuildPropTest, MissingPropertiesOrFileGiveHasError)
{
    // One missing property is enough for hasError, but what was found is kept: the version is
    // still readable while the model stays empty.
    const AndroidBuildProp incomplete(std::string(VESK_FIXTURES) + "/vesk/utils/build-incomplete.prop");
    EXPECT_EQ(incomplete.osReleaseVersion, "10.3.1");
    EXPECT_EQ(incomplete.productModel, "");
    EXPECT_TRUE(incomplete.hasError());

    std::vector<std::string> logged;
    // A file that can't be opened doesn't make the constructor throw. The failure is reported as a
    // single line to the callback and through hasError.
    const AndroidBuildProp missing("/nonexistent/build.prop",
                                   [&logged](const std::string& line) { logged.push_back(line); });
    EXPECT_TRUE(missing.hasError());
    // An ASSERT, because the next line indexes the vector and would read out of bounds if nothing
    // had been logged.
    ASSERT_EQ(logged.size(), 1U);
    EXPECT_TRUE(logged[0].starts_with("AndroidBuildProp parse error"));
}

TEST(FileUtilTest, ReadsWholeTextOrNull)
{
    const vesk::testing::TempDirectory dir("vesk-fileutil");
    std::filesystem::create_directories(dir.path());
    // Multi-byte characters and a final newline show that the bytes come back unchanged, with
    // nothing trimmed or converted.
    const std::string text = "一行目\nline two\n";
    vesk::testing::writeFile(dir / "a.txt", text);
    EXPECT_EQ(FileUtil::readString(dir / "a.txt"), text);
    // A missing file gives nullopt, which a caller can tell apart from the empty string of an
    // empty file.
    EXPECT_EQ(FileUtil::readString(dir / "missing.txt"), std::nullopt);
}

} // namespace
} // namespace vesk::utils
