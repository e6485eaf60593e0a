#include "vesk/common/utils/SoundManager.hpp"

#include "engine/app/Error.hpp"
#include "engine/sound/RecordingBackend.hpp"
#include "vesk/common/FakeSoundStore.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include <gtest/gtest.h>

namespace vesk::common {
namespace {

using engine::RecordingBackend;
using testing::FakeSoundStore;

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() : manager(SoundManager::instance())
    {
        manager.removeAllAssets();
        manager.setSetting(nullptr);
        manager.setBackend(backend);
    }
    ~SoundManagerTest() override
    {
        manager.removeAllAssets();
        manager.setBackend(nullptr);
    }

    [[nodiscard]] std::vector<RecordingBackend::Entry> plays() const
    {
        std::vector<RecordingBackend::Entry> result;
        for (const auto& entry : backend->log()) {
            if (entry.kind == RecordingBackend::Kind::Play) {
                result.push_back(entry);
            }
        }
        return result;
    }

    SoundManager& manager;
    std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
};

TEST_F(SoundManagerTest, PlaysFromTheFirstStoreThatHasTheSoundAtTheCurrentSeVolume)
{
    auto root = std::make_shared<FakeSoundStore>(std::vector<std::string>{"se_001"});
    auto child = std::make_shared<FakeSoundStore>(std::vector<std::string>{"se_006"}, root.get());
    manager.addAssets(child);
    manager.addAssets(child);
    EXPECT_TRUE(manager.hasSound("se_001")); // through the child's parent
    EXPECT_FALSE(manager.hasSound("se_404"));

    manager.playSE(SoundManager::SE_DONE);
    auto setting = std::make_shared<model::Setting>();
    setting->seVolume = 0.7;
    manager.setSetting(setting);
    manager.playSE("se_006");

    const auto played = plays();
    ASSERT_EQ(played.size(), 2U);
    EXPECT_EQ(played[0].sound, "se_001");
    EXPECT_DOUBLE_EQ(played[0].volume, model::Setting::DEFAULT_SE_VOLUME);
    EXPECT_EQ(played[0].repeats, 1);
    EXPECT_EQ(played[1].sound, "se_006");
    EXPECT_DOUBLE_EQ(played[1].volume, 0.7);

    manager.removeAssets(*child);
    EXPECT_FALSE(manager.hasSound("se_001"));
}

TEST_F(SoundManagerTest, MissingSoundThrowsOrIsSkipped)
{
    EXPECT_FALSE(manager.hasSound("se_001"));
    try {
        manager.playSE("se_009");
        FAIL() << "no error";
    } catch (const engine::Error& error) {
        EXPECT_STREQ(error.what(), "指定されたSEはロードされていません:se_009");
    }
    EXPECT_NO_THROW(manager.playSE("se_009", true));
    EXPECT_TRUE(backend->log().empty());
}

TEST_F(SoundManagerTest, StopSeStopsOnlyTheMostRecentEffect)
{
    auto store = std::make_shared<FakeSoundStore>(std::vector<std::string>{"se_001", "se_002"});
    manager.addAssets(store);
    manager.playSE("se_001");
    manager.playSE("se_002");
    manager.stopSE();
    const auto voices = backend->activeVoices();
    ASSERT_EQ(voices.size(), 1U);
    EXPECT_EQ(voices[0].sound, "se_001");
}

TEST_F(SoundManagerTest, RemovingDisposesOnlyWhenAskedAndDestroyedStoresDropOut)
{
    auto kept = std::make_shared<FakeSoundStore>(std::vector<std::string>{"se_001"});
    auto disposed = std::make_shared<FakeSoundStore>(std::vector<std::string>{"se_002"});
    manager.addAssets(kept);
    manager.addAssets(disposed);
    manager.removeAssets(*kept);
    manager.removeAllAssets(true);
    EXPECT_EQ(kept->disposals, 0);
    EXPECT_EQ(disposed->disposals, 1);

    {
        auto gone = std::make_shared<FakeSoundStore>(std::vector<std::string>{"se_003"});
        manager.addAssets(gone);
    }
    EXPECT_FALSE(manager.hasSound("se_003"));
    EXPECT_NO_THROW(manager.playSE("se_003", true));
}

TEST_F(SoundManagerTest, CommonSoundsAreQueuedFromThePackageUnderTheirNames)
{
    const std::filesystem::path dir = ::testing::TempDir();
    utils::AssetUtil::setDirectories({dir / "storage", dir / "app", dir / "pkg", "1.0.0"});
    utils::AssetUtil::initNativePkgDir();
    FakeSoundStore store;
    SoundManager::enqueueCommonSE(store);
    const std::vector<std::string> expected = {(dir / "pkg/sound/se/common/se_001.mp3").string(),
                                               (dir / "pkg/sound/se/common/se_002.mp3").string()};
    EXPECT_EQ(store.queued, expected);
}

} // namespace
} // namespace vesk::common
