// The side-view battle scene drawn headless from the sample content as the content builder makes
// it: the battle background, the six avatars with their badges in their slots, a hung enemy with
// its badge and counter, and the skill meter, after the entrance; kept as a golden picture.

#include "vesk/chainbattle/AttackGauge.hpp"
#include "vesk/chainbattle/AvatarBattleScreen.hpp"
#include "vesk/chainbattle/bean/ChainBattleBean.hpp"
#include "vesk/chainbattle/bean/ChainBattleSspjProjectsBean.hpp"
#include "vesk/chainbattle/util/ChainBattleSoundUtil.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/sspjplayer/xml/PlainUrlReader.hpp"
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "engine/display/Texture.hpp"
#include "engine/display/TouchPhase.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include "BattlePicture.hpp"
#include "support/ChainBattleData.hpp"
#include "support/FakeAssets.hpp"
#include "support/PlainProject.hpp"
#include "vesk/common/FakeSoundStore.hpp"

namespace vesk::content {
namespace {

using namespace chainbattle;
namespace fs = std::filesystem;

// Adds the avatar projects, a background and sounds to the battle bundle that the base fixture
// converts. writeAvatarFolder has to run before loadProjects, which reads the animation folder
// that it writes.
class BattleScenePictureTest : public testing::BattlePicture {
protected:
    // The sample avatar folder as plain files: packs and cell maps unpacked, pictures as PNG.
    void writeAvatarFolder()
    {
        const FileTree built =
            ContentBuilder().buildTree(fs::path(VESK_SOURCE_DIR) / "content/res/v1/avatar", true);
        for (const auto& [name, bytes] : built) {
            // Built names can hold folders, so the parent is created before any file is written.
            const fs::path target = avatars.path() / name;
            fs::create_directories(target.parent_path());
            // This test comes first because ".rqz" also ends in "z": in the other order a picture
            // would be unpacked as a plain container and never become a PNG. Files with neither
            // ending are not written.
            if (testing::endsWith(name, ".rqz")) {
                testing::writeAsPng(bytes, target.parent_path() / (target.stem().string() + ".png"));
            } else if (testing::endsWith(name, "z")) {
                native::Bytes plain;
                ASSERT_EQ(native::ZContainer::read(bytes, plain), native::NativeError::None) << name;
                // "x.ssaez" as "x.ssae".
                const std::string plainName = name.substr(0, name.size() - 1);
                std::ofstream(avatars.path() / plainName, std::ios::binary)
                    .write(reinterpret_cast<const char*>(plain.data()),
                           static_cast<std::streamsize>(plain.size()));
            }
        }
    }
    sspjplayer::SspjLoaderManager::ProjectMap loadProjects()
    {
        // Each pair gives a project file and the key under which the test finds it in the returned
        // map.
        return vesk::testing::loadPlainProjectsIn((avatars.path() / "animation").string(), juggler,
                                                  *gl.renderer,
                                                  {{"avatar_party.ssae", "AVATAR"},
                                                   {"avatar_effect.ssae", "AVATAR_EFFECT"},
                                                   {"avatar_hung_a.ssae", "HUNG_A"}});
    }
    std::shared_ptr<engine::Texture> background()
    {
        // Only the background folder is built, so the picture's name in the tree has no folder in
        // front.
        const FileTree built = ContentBuilder().buildTree(
            fs::path(VESK_SOURCE_DIR) / "content/res/v1/battle/battle_main/background", true);
        const auto& jpeg = built.at("bg_battle_001.jpg");
        const auto decoded = sspjplayer::PlainUrlReader::decode(jpeg);
        // A function that returns a value can't use ASSERT, so a failed decode is recorded here
        // and null is returned.
        EXPECT_TRUE(decoded);
        return decoded
                   ? engine::Texture::fromBgra(*gl.renderer, decoded->bgra, decoded->width, decoded->height)
                   : nullptr;
    }

    void TearDown() override
    {
        // Figures let go of their players while the scheduler still lives.
        stage->removeChildren(true);
        // The sound manager is one shared instance that outlives the fixture; what stays in it
        // would reach the next test.
        common::SoundManager::instance().removeAllAssets();
        common::SoundManager::instance().setBackend(nullptr);
    }

    vesk::testing::TempDirectory avatars{"battle-scene-avatars"};
};

// Runs from the source folders to the picture: unpack the avatars, load the projects, fill the
// sound manager, build the battle's data, then start the scene and let the clock run. The base
// fixture has already made the bundle.
TEST_F(BattleScenePictureTest, TheSceneAfterTheEntrance)
{
    writeAvatarFolder();
    auto loaded = loadProjects();
    // Stops here if a project is absent, before the lookups by key below.
    ASSERT_EQ(loaded.size(), 3U);
    auto projects = std::make_shared<ChainBattleSspjProjectsBean>();
    projects->projects["AVATAR_EFFECT"] = loaded["AVATAR_EFFECT"];
    // All seven keys share the one AVATAR project.
    for (const std::int32_t key : {1, 2, 3, 4, 5, 6, 100}) {
        projects->avatarProjects[key] = loaded["AVATAR"];
    }
    projects->enemyProjects[2] = loaded["HUNG_A"];

    std::vector<std::string> names;
    for (const auto& file : ChainBattleSoundUtil::soundFiles()) {
        // The fake store is given bare names, so folder and extension are cut off.
        names.push_back(fs::path(file).stem().string());
    }
    auto& sounds = common::SoundManager::instance();
    sounds.removeAllAssets();
    sounds.setBackend(std::make_shared<engine::RecordingBackend>());
    // The local keeps the store alive to the end of the test, as the sound manager holds its
    // stores only weakly.
    const auto store = std::make_shared<common::testing::FakeSoundStore>(names);
    sounds.setSetting(nullptr);
    sounds.addAssets(store);

    const auto data = vesk::testing::battleData();
    auto battle = std::make_shared<ChainBattleBean>();
    battle->partyBean = std::make_shared<ChainBattlePartyBean>(*data->party);
    for (const auto& member : *data->party->characterList) {
        battle->partyBean->addCharacter(std::make_shared<ChainBattleCharacterBean>(*member));
    }
    // Hit points are set to the maximum once all characters have been added.
    battle->partyBean->hp = battle->partyBean->maxHp;
    auto enemy = vesk::testing::battleEnemy(2, 500, std::nullopt);
    // Set on the data before the bean is constructed from it, so the bean starts from data that
    // already holds the interval.
    enemy->atkInterval = 3;
    battle->enemyList.push_back(std::make_shared<ChainBattleEnemyBean>(*enemy));
    battle->skillPoint = 2;

    AvatarBattleScreen::Services services;
    services.players = {&juggler, gl.renderer.get()};
    // A constant in place of chance, so that each run draws the same picture for the golden
    // comparison.
    services.random = [] { return 0.25; };
    auto files = std::make_shared<vesk::testing::FakeFiles>();
    const auto scene = std::make_shared<AvatarBattleScreen>(
        std::make_shared<vesk::testing::FakeAssets>(files, nullptr), bundle, projects, background(), battle,
        AttackGauge::create(bundle), services);
    stage->addChild(scene);
    scene->start();
    // 125 frames of 1/30 s are about 4.2 s of battle time.
    frames(125);
    // Began and Ended with the same touch id at one point make a tap. Another 20 frames, about
    // 0.67 s, pass before the picture is taken.
    stage->touchAt(1, engine::TouchPhase::Began, {5, 5});
    stage->touchAt(1, engine::TouchPhase::Ended, {5, 5});
    frames(20);
    vesk::testing::expectMatchesGolden(gl.renderer->snapshotStage(*stage), "chainbattle/scene.png",
                                       "chainbattle-scene");
}

} // namespace
} // namespace vesk::content
