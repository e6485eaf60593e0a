/*
 * Checks how resource names become file paths, and how the package directory is chosen and, on
 * Android, filled. Directories are set first, and the init calls then derive the resource and
 * package directories from them. AssetUtil and DeviceUtil hold this as global state, so the
 * fixture sets it anew for each test. The Android tests add a fake key store that remembers which
 * version was last copied.
 */
#include "vesk/utils/AssetUtil.hpp"

#include "vesk/platform/FakePlatformContexts.hpp"
#include "vesk/platform/PlatformUtil.hpp"
#include "vesk/utils/DeviceUtil.hpp"
#include "vesk/utils/FileUtil.hpp"

#include "engine/app/Application.hpp"

#include "native/support/WriteFile.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

namespace vesk::utils {
namespace {

namespace fs = std::filesystem;
using vesk::testing::writeFile;

// The manufacturer is the part that varies: tests pass "iOS" or "Android Linux" to choose how the
// package directory is set up.
class SystemFacts final : public DeviceUtil::Facts {
public:
    explicit SystemFacts(std::string manufacturer) : manufacturer_(std::move(manufacturer)) {}
    [[nodiscard]] std::string manufacturer() const override { return manufacturer_; }
    [[nodiscard]] std::string osDescription() const override { return {}; }
    [[nodiscard]] native::DeviceInfo deviceInfo() const override { return {.model = "m", .version = "14"}; }

private:
    std::string manufacturer_;
};

class AssetUtilTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceUtil::useFacts(nullptr);
        // The values are, in order, the storage directory, the application directory, an optional
        // package directory and the version.
        AssetUtil::setDirectories({dir / "app-storage", dir / "packaged", std::nullopt, "1.0.0"});
        AssetUtil::initNativeResDir();
    }
    void TearDown() override { DeviceUtil::useFacts(nullptr); }

    [[nodiscard]] std::string res(const std::string& name) const
    {
        return (dir / "app-storage/res" / name).string();
    }

    const vesk::testing::TempDirectory dir{"vesk-assetutil"};
};

TEST_F(AssetUtilTest, ResourceNamesMapToTheirStoredForms)
{
    // Initialising also creates the directory, it does not just compute its path.
    EXPECT_TRUE(fs::is_directory(dir / "app-storage/res"));
    EXPECT_EQ(AssetUtil::resDir(), (dir / "app-storage/res").string());
    // The lower-case endings .png, .xml and .txt are turned into .rqz, .xmlz and .txtz; the other
    // names stay as they are. The ending has to be at the end of the whole name, so "dir.png/name"
    // is unchanged. The prefixes "app:" and "app-storage:" choose another root, and absolute paths
    // and file URLs keep their own.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"common/bg.png", res("common/bg.rqz")},
        {"adv/scenario/90310.xml", res("adv/scenario/90310.xmlz")},
        {"text/terms.txt", res("text/terms.txtz")},
        {"common/bg.PNG", res("common/bg.PNG")},
        {"photo.jpeg", res("photo.jpeg")},
        {"anime.ssae", res("anime.ssae")},
        {"sound/voice/v01.mp3", res("sound/voice/v01.mp3")},
        {"README", res("README")},
        {"dir.png/name", res("dir.png/name")},
        {"app:boot/logo.png", (dir / "packaged/boot/logo.rqz").string()},
        {"app-storage:/res/x.xml", (dir / "app-storage/res/x.xmlz").string()},
        {"/tmp/abs.png", "/tmp/abs.rqz"},
        {"file:///tmp/f.txt", "/tmp/f.txtz"},
    };
    for (const auto& [name, expected] : table) {
        EXPECT_EQ(AssetUtil::resolveNativeResFile(name), expected) << name;
    }
}

TEST_F(AssetUtilTest, NamesThatWouldLeaveTheTreeResolveToAFileThatNeverExists)
{
    using namespace std::string_literals;
    // The s suffix is needed for the name with a zero byte: as a plain literal it would end at
    // that byte and become just "a".
    for (const std::string& name : {"../x"s, "a/../../x"s, "a\\b"s, "a\0b.png"s, "a//b"s, ""s}) {
        const std::string file = AssetUtil::resolveNativeResFile(name);
        EXPECT_EQ(file, AssetUtil::REFUSED_FILE) << name;
        EXPECT_FALSE(fs::exists(file));
        // Callers need no special case for a refused name, because reading it looks the same as
        // reading a missing file.
        EXPECT_EQ(FileUtil::readString(file), std::nullopt);
    }
    // The first test's table resolves names with a prefix or an absolute path, but
    // resolveOutsideName refuses them. It accepts names relative to the resource directory and
    // maps their suffix as usual.
    for (const std::string& name :
         {"app:x.png"s, "/etc/passwd"s, "file:///etc/passwd"s, "app-storage:uiid"s}) {
        EXPECT_EQ(AssetUtil::resolveOutsideName(name), AssetUtil::REFUSED_FILE) << name;
    }
    EXPECT_EQ(AssetUtil::resolveOutsideName("quest/q_map_xml/1.xml"), res("quest/q_map_xml/1.xmlz"));
}

TEST_F(AssetUtilTest, DesktopPackageDirectoryIsPkgOrTheOverride)
{
    AssetUtil::initNativePkgDir();
    EXPECT_EQ(AssetUtil::pkgDir(), (dir / "packaged/pkg").string());
    // Package files keep their name: "boot/a.png" stays a .png, while a resource of that name
    // would become .rqz.
    EXPECT_EQ(AssetUtil::resolveNativePkgFile("boot/a.png"), (dir / "packaged/pkg/boot/a.png").string());
    AssetUtil::setDirectories({dir / "app-storage", dir / "packaged", dir / "mypkg", "1.0.0"});
    AssetUtil::initNativePkgDir();
    EXPECT_EQ(AssetUtil::pkgDir(), (dir / "mypkg").string());
    // The override is still set but has no effect with the iOS facts, so the directory goes back
    // to the packaged one.
    DeviceUtil::useFacts(std::make_shared<SystemFacts>("iOS"));
    AssetUtil::initNativePkgDir();
    EXPECT_EQ(AssetUtil::pkgDir(), (dir / "packaged/pkg").string());
}

TEST_F(AssetUtilTest, DirectoriesComeFromTheApplication)
{
    engine::Application::Options options;
    options.version = "2.3.4";
    options.dataDirectory = dir / "data";
    options.applicationDirectory = dir / "packaged";
    const engine::Application application(std::move(options));
    // The override is passed separately because it is not one of the application's own options;
    // the rest is taken from the application.
    AssetUtil::setDirectories(AssetUtil::directoriesOf(application, dir / "override"));
    AssetUtil::initNativeResDir();
    AssetUtil::initNativePkgDir();
    EXPECT_EQ(AssetUtil::resDir(), (application.applicationStorageDirectory() / "res").string());
    EXPECT_EQ(AssetUtil::pkgDir(), (dir / "override").string());
}

class AndroidPackageCopyTest : public AssetUtilTest {
protected:
    void SetUp() override
    {
        // The base set-up clears the device facts, so it has to run before the Android ones are
        // installed.
        AssetUtilTest::SetUp();
        DeviceUtil::useFacts(std::make_shared<SystemFacts>("Android Linux"));
        auto context = std::make_unique<vesk::testing::FakePlatformContext>();
        // The plain pointer is taken before the context is moved away. The PlatformUtil owns the
        // context from then on, so the pointer is valid as long as that object lives.
        store = context.get();
        platform = std::make_unique<platform::PlatformUtil>(platform::PlatformUtil::System::Android,
                                                            std::move(context), nullptr, drain);
        fs::create_directories(dir / "packaged/pkg/boot");
        writeFile(dir / "packaged/pkg/boot/logo.rqz", std::string("v1 logo"));
        writeFile(dir / "packaged/pkg/loading.bundle", std::string("v1 bundle"));
    }
    // Stands for one start of the app with the given version: the directories are set again and
    // the package directory is initialised from them.
    void start(const std::string& version)
    {
        AssetUtil::setDirectories({dir / "app-storage", dir / "packaged", std::nullopt, version});
        AssetUtil::initNativePkgDir();
    }
    [[nodiscard]] std::optional<std::string> stored(const std::string& name) const
    {
        return FileUtil::readString(dir / "app-storage/pkg" / name);
    }

    // Declared before the PlatformUtil that receives it, so it is destroyed after it.
    external::StatusDrain drain;
    vesk::testing::FakePlatformContext* store = nullptr;
    std::unique_ptr<platform::PlatformUtil> platform;
};

TEST_F(AndroidPackageCopyTest, CopiesOncePerVersionAndKeepsDroppedFiles)
{
    start("1.0.0");
    // On Android the package directory is the copy in the app's storage and not the packaged
    // original.
    EXPECT_EQ(AssetUtil::pkgDir(), (dir / "app-storage/pkg").string());
    EXPECT_EQ(stored("boot/logo.rqz"), "v1 logo");
    EXPECT_EQ(store->store.at("appVersion"), "1.0.0");

    // The same version copies nothing: a change in the source stays unseen.
    writeFile(dir / "packaged/pkg/boot/logo.rqz", std::string("v2 logo"));
    fs::remove(dir / "packaged/pkg/loading.bundle");
    start("1.0.0");
    EXPECT_EQ(stored("boot/logo.rqz"), "v1 logo");
    // The version was written once in two starts, so an unchanged version is not stored again.
    EXPECT_EQ(store->setCalls, 1);

    start("1.1.0");
    EXPECT_EQ(stored("boot/logo.rqz"), "v2 logo");
    // The copy overwrites and adds files but does not delete. The bundle was removed from the
    // source above and still has its first content.
    EXPECT_EQ(stored("loading.bundle"), "v1 bundle") << "a file the new version dropped stays";
    EXPECT_EQ(store->store.at("appVersion"), "1.1.0");
}

TEST_F(AndroidPackageCopyTest, AFailedCopyLeavesTheVersionAlone)
{
    start("1.0.0");
    // A directory where the new version has a file makes the copy fail.
    fs::create_directories(dir / "app-storage/pkg/new.bin");
    // The name is already taken by a directory in the target, so this file cannot be copied there.
    writeFile(dir / "packaged/pkg/new.bin", std::string("x"));
    EXPECT_THROW(start("2.0.0"), std::exception);
    // The version is stored after the copy has succeeded. As the old one is still there, the next
    // start with 2.0.0 sees a difference and copies again.
    EXPECT_EQ(store->store.at("appVersion"), "1.0.0");
}

} // namespace
} // namespace vesk::utils
