/*
 * Runs the volume dialog on a real anime player with fixture data, from its opening through slider
 * moves to its closing. openPanel() starts the dialog, framesUntil() drives the anime, and a
 * non-null closeButton() tells the tests that the opening is over and the live controls are in
 * place. Sounds go to a recording backend and saved settings to a file in a temporary folder, so
 * both can be read back. SoundManager is shared by the whole program, so the fixture fills it
 * before a test and empties it after.
 */
#include "vesk/common/display/dialog/VolumeSettingDialog.hpp"

#include "vesk/common/FakeSoundStore.hpp"
#include "vesk/common/display/dialog/SoundSlider.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/CellMap.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/sound/RecordingBackend.hpp"
#include "engine/ui/Button.hpp"
#include "native/platformutil/KeyValueStore.hpp"
#include "support/SspjTestXml.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vesk::common {
namespace {

using Volume = VolumeSettingDialog::Volume;

// The order follows the values of Volume: voice, music, effects. The opening test casts the index
// to Volume, so reordering these names would pair a part with the wrong slider.
constexpr const char* kVolumeParts[] = {"adventure_volume_on", "adventure_volume_on_1",
                                        "adventure_volume_on_1_1"};
// Entry i is the companion of entry i in kVolumeParts; both must be gone while the live slider is
// shown.
constexpr const char* kCompanionParts[] = {"adventure_volume_off", "adventure_volume_off_1",
                                           "adventure_volume_off_1_1"};

class VolumeSettingDialogTest : public ::testing::Test {
protected:
    VolumeSettingDialogTest()
    {
        std::filesystem::create_directories(directory.path());
        project->animePacks().push_back(sspjplayer::AnimePack::loadXml(
            sspjplayer::test::parseXml(sspjplayer::test::readFixture("volume/volume.ssae"))
                .document_element()));
        const auto cells =
            sspjplayer::test::parseXml(sspjplayer::test::readFixture("volume/adventure_volume.ssce"));
        auto map = sspjplayer::CellMap::loadXml(cells.document_element());
        // A plain white 256 x 64 texture stands behind the cells, so no image file is needed.
        map->loadTexture(engine::Texture::fromColor(*gl.renderer, 256, 64, 0xFFFFFFFF));
        project->cellMaps().push_back(map);

        auto& sounds = SoundManager::instance();
        sounds.removeAllAssets();
        sounds.setBackend(backend);
        sounds.addAssets(store);
        // Three different values, so a slider wired to the wrong setting is noticed. The setting
        // is not handed to SoundManager here; the tests check that the panel does that.
        setting->voiceVolume = 0.3;
        setting->bgmVolume = 0.4;
        setting->seVolume = 0.5;
    }
    ~VolumeSettingDialogTest() override
    {
        // The panel goes first, while the sound manager still has its backend and sounds, and the
        // shared manager is emptied after that.
        stage->removeChildren(true);
        auto& sounds = SoundManager::instance();
        sounds.removeAllAssets();
        sounds.setBackend(nullptr);
        sounds.setSetting(nullptr);
    }

    std::shared_ptr<VolumeSettingDialog> openPanel()
    {
        VolumeSettingDialog::Options options;
        options.setting = setting;
        options.saveSetting = [this](const std::shared_ptr<model::Setting>& saved) {
            // The setting is stored as a JSON string under one key, so whoever reads it back has
            // to parse twice.
            keyValues.apply({{"setting", saved->toJSON()}});
        };
        options.playerContext = {&juggler, gl.renderer.get()};
        auto panel = std::make_shared<VolumeSettingDialog>(project, std::move(options));
        stage->addChild(panel);
        // open() comes after the panel is on the stage. It returns while the opening is still
        // playing, so the controls are not there yet.
        panel->open();
        return panel;
    }

    // Advances whole frames of the 30 fps anime until the condition holds, at most 60.
    bool framesUntil(const std::function<bool()>& condition)
    {
        // The condition is tested before each step, so one that already holds costs no frame. The
        // last test, after the loop, also counts a condition met by the 60th step.
        for (int i = 0; i < 60 && !condition(); ++i) {
            juggler.advanceTime(1.0 / 30.0 + 1e-9);
        }
        return condition();
    }

    std::vector<std::pair<std::string, double>> takeSounds()
    {
        std::vector<std::pair<std::string, double>> played;
        for (const auto& entry : backend->log()) {
            // Entries of other kinds are passed over, so the list holds started sounds alone.
            // Clearing the log afterwards makes each call report what was played since the one
            // before.
            if (entry.kind == engine::RecordingBackend::Kind::Play) {
                played.emplace_back(entry.sound, entry.volume);
            }
        }
        backend->clearLog();
        return played;
    }

    // A touch on the slider's track at that fraction of its length.
    void slide(SoundSlider& slider, float fraction)
    {
        slider.validate();
        const engine::Rectangle area = slider.boundsIn(nullptr);
        // Fraction 0.25 lands a quarter of the way across the bounds, at half height. The touch
        // begins and ends on the same point, so the release follows without a drag.
        const engine::Point at{area.x + area.width * fraction, area.y + area.height / 2};
        stage->touchAt(3, engine::TouchPhase::Began, at);
        stage->touchAt(3, engine::TouchPhase::Ended, at);
    }

    // The file is read anew each time and written out again in compact form. A missing or empty
    // file makes the parser throw, so the test fails instead of comparing an empty text.
    [[nodiscard]] std::string storedSetting() const
    {
        std::ifstream in(keyValues.path());
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str()).dump();
    }

    // Declared first and so destroyed last, since the project holds a texture made with this
    // renderer.
    engine::testing::GlTestContext gl{640, 1136};
    engine::Juggler juggler;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(640, 1136);
    std::shared_ptr<sspjplayer::Project> project = std::make_shared<sspjplayer::Project>("test/volume.sspj");
    std::shared_ptr<engine::RecordingBackend> backend = std::make_shared<engine::RecordingBackend>();
    std::shared_ptr<testing::FakeSoundStore> store =
        std::make_shared<testing::FakeSoundStore>(std::vector<std::string>{"se_001", "se_002"});
    std::shared_ptr<model::Setting> setting = std::make_shared<model::Setting>();
    vesk::testing::TempDirectory directory;
    // Must stay below directory, because members are built in order and this one takes its path
    // from there.
    native::KeyValueStore keyValues{(directory.path() / "defaults.json").string()};
};

TEST_F(VolumeSettingDialogTest, TheOpeningPlaysThenLiveControlsReplaceTheParts)
{
    const auto panel = openPanel();
    auto& player = *panel->player();
    EXPECT_TRUE(player.isPlaying());
    const auto closePart = player.getPartByName("close_btn");
    ASSERT_NE(closePart, nullptr);
    EXPECT_EQ(panel->closeButton(), nullptr);

    ASSERT_TRUE(framesUntil([&] { return panel->closeButton() != nullptr; }));
    EXPECT_EQ(player.currentFrame(), 9); // the frame before the close label
    // The close part is taken out of the player but not disposed, because it is put back when the
    // dialog closes.
    EXPECT_EQ(closePart->parentRaw(), nullptr);
    EXPECT_FALSE(closePart->isDisposed());
    EXPECT_EQ(panel->closeButton()->parentRaw(), &player);
    EXPECT_FLOAT_EQ(panel->closeButton()->x(), closePart->x());
    EXPECT_FLOAT_EQ(panel->closeButton()->pivotX(), 20); // a 40-wide cell with a centred pivot

    const double volumes[] = {0.3, 0.4, 0.5};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(kVolumeParts[i]);
        // The player no longer finds these parts by name while the sliders stand in for them.
        EXPECT_EQ(player.getPartByName(kVolumeParts[i]), nullptr);
        EXPECT_EQ(player.getPartByName(kCompanionParts[i]), nullptr);
        const auto& slider = panel->slider(static_cast<Volume>(i));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->parentRaw(), &player);
        // The slider keeps its value as a float, so the expected double is narrowed before the
        // comparison.
        EXPECT_FLOAT_EQ(slider->value(), static_cast<float>(volumes[i]));
        // The track's left end sits on the part's pivot, its middle on the part's line, and the
        // taller thumb stands out by half the difference.
        EXPECT_FLOAT_EQ(slider->pivotX(), 0);
        EXPECT_FLOAT_EQ(slider->pivotY(), 5 + 10);
    }
    // The sliders get their starting values without a sound; otherwise opening the dialog would
    // already play the test effect.
    EXPECT_TRUE(takeSounds().empty());
}

TEST_F(VolumeSettingDialogTest, ReleasingASliderAppliesMusicAndEffectsAtOnceAndVoiceOnlyAtTheEnd)
{
    const auto panel = openPanel();
    ASSERT_TRUE(framesUntil([&] { return panel->closeButton() != nullptr; }));
    auto& sounds = SoundManager::instance();

    slide(*panel->slider(Volume::Se), 0.75F);
    EXPECT_NEAR(setting->seVolume, 0.75, 0.01);
    // The manager now holds the very same object, so the effect played on release uses the new
    // volume.
    EXPECT_EQ(sounds.setting(), setting);
    const auto effect = takeSounds();
    ASSERT_EQ(effect.size(), 1U);
    EXPECT_EQ(effect[0].first, "se_001");
    // The effect is played after the new value is applied: its volume is about 0.75, not the
    // earlier 0.5.
    EXPECT_NEAR(effect[0].second, setting->seVolume, 1e-9);

    slide(*panel->slider(Volume::Bgm), 0.25F);
    EXPECT_NEAR(setting->bgmVolume, 0.25, 0.01);
    EXPECT_EQ(takeSounds().size(), 1U);

    slide(*panel->slider(Volume::Voice), 1.0F);
    // Releasing the voice slider leaves the setting at 0.3 although the slider stands at its end,
    // and no sample is played.
    EXPECT_DOUBLE_EQ(setting->voiceVolume, 0.3);
    EXPECT_TRUE(takeSounds().empty());
    // Moving the sliders writes nothing; the file does not even exist before the dialog is closed.
    EXPECT_FALSE(std::filesystem::exists(keyValues.path()));
}

TEST_F(VolumeSettingDialogTest, ClosingUntouchedSavesTheOpeningValuesThenReportsCloseAndLeaves)
{
    const auto panel = openPanel();
    ASSERT_TRUE(framesUntil([&] { return panel->closeButton() != nullptr; }));
    auto& player = *panel->player();
    std::vector<std::string> storedAtClose;
    std::shared_ptr<model::Setting> reported;
    const auto closed = panel->addEventListener(VolumeSettingDialog::CLOSE, [&](engine::Event& event) {
        // The file is read inside the listener, which proves that saving comes before CLOSE and
        // not just at some time during the closing.
        storedAtClose.push_back(storedSetting());
        reported = std::any_cast<std::shared_ptr<model::Setting>>(event.data());
    });

    auto& button = *panel->closeButton();
    button.validate();
    const engine::Rectangle area = button.boundsIn(nullptr);
    const engine::Point centre{area.x + area.width / 2, area.y + area.height / 2};
    stage->touchAt(4, engine::TouchPhase::Began, centre);
    stage->touchAt(4, engine::TouchPhase::Ended, centre);
    ASSERT_EQ(takeSounds().size(), 1U); // the cancel sound
    // At the tap the original parts return to the player and the live button leaves it, so the
    // closing anime moves the parts again.
    EXPECT_NE(player.getPartByName("close_btn"), nullptr);
    for (const char* part : kVolumeParts) {
        EXPECT_NE(player.getPartByName(part), nullptr) << part;
    }
    EXPECT_EQ(panel->closeButton()->parentRaw(), nullptr);
    // CLOSE is still to come, since the closing anime has to play first.
    EXPECT_TRUE(storedAtClose.empty());

    ASSERT_TRUE(framesUntil([&] { return panel->disposed(); }));
    ASSERT_EQ(storedAtClose.size(), 1U);
    EXPECT_NE(storedAtClose[0].find("\"setting\""), std::string::npos);
    // The inner parse turns the file into an object and the outer one reads the string stored in
    // it. Comparing parsed values ignores key order and spacing.
    EXPECT_EQ(nlohmann::json::parse(
                  nlohmann::json::parse(storedAtClose[0])["entries"]["setting"].get<std::string>()),
              nlohmann::json::parse(R"({"bgmVolume":0.4,"seVolume":0.5,"voiceVolume":0.3})"));
    // The event carries the same shared object that was passed in, not a copy.
    EXPECT_EQ(reported, setting);
    EXPECT_EQ(SoundManager::instance().setting(), setting);
    EXPECT_EQ(stage->numChildren(), 0U);
    EXPECT_TRUE(player.isDisposed());
}

TEST_F(VolumeSettingDialogTest, ItsSoundsAreRequired)
{
    const auto panel = openPanel();
    ASSERT_TRUE(framesUntil([&] { return panel->closeButton() != nullptr; }));
    // The sounds are removed after the opening, so the dialog works normally until the close
    // button needs se_002.
    SoundManager::instance().removeAllAssets();
    try {
        // The event is dispatched directly, not through a touch, so the exception passes from the
        // listener straight to this try block.
        panel->closeButton()->dispatchEventWith(engine::Button::TRIGGERED);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "指定されたSEはロードされていません:se_002");
    }
}

TEST_F(VolumeSettingDialogTest, ReleasingTheMusicSliderChangesTheRunningMusicAtOnce)
{
    store->add("m_002", 10000);
    auto& sounds = SoundManager::instance();
    // The setting is installed before the music starts, so the music begins at 0.4 and the change
    // to 0.25 can be told apart.
    sounds.setSetting(setting);
    sounds.playBGM("m_002");
    const auto panel = openPanel();
    ASSERT_TRUE(framesUntil([&] { return panel->closeButton() != nullptr; }));
    slide(*panel->slider(Volume::Bgm), 0.25F);
    const auto voices = backend->activeVoices();
    // The slider's release also plays a sound, so the music is picked out by name, not by its
    // position in the list.
    const auto music =
        std::find_if(voices.begin(), voices.end(), [](const auto& v) { return v.sound == "m_002"; });
    ASSERT_NE(music, voices.end());
    EXPECT_NEAR(music->volume, 0.25, 0.01);
    // The music belongs to the shared manager, so it is stopped here and does not run on into
    // another test.
    sounds.stopBGM(false);
}

} // namespace
} // namespace vesk::common
