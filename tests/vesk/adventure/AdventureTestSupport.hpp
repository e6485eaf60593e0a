#pragma once
// The story player's test world: a resource tree with the fixture casts, backgrounds and sounds
// (each sound file holds its length in seconds), a root layer holding the loading bundle and the
// HUD, pop-up, volume and avatar projects, a pop-up manager, a recording sound backend and a fake
// command channel, all on the hand-driven clock. A story is written as a scenario file and played
// by a screen made as the shell makes it.

#include "vesk/Constants.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/adventure/Adventure.hpp"
#include "vesk/adventure/display/ProgressiveText.hpp"
#include "vesk/adventure/display/UIFrame.hpp"
#include "vesk/common/display/AnimeControlPlayer.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/metrics/Tracker.hpp"
#include "vesk/screenparam/ADVScreenParam.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"
#include "vesk/sspjplayer/xml/PlainUrlReader.hpp"
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "engine/display/TouchEvent.hpp"
#include "engine/sound/RecordingBackend.hpp"
#include "engine/sound/Sound.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/ScrollText.hpp"

#include "support/ScreenProbes.hpp"
#include "support/AvatarScene.hpp"
#include "support/PlainProject.hpp"
#include "support/RecordingHitSender.hpp"
#include "vesk/loading/LoadingTestSupport.hpp"
#include "vesk/model/FakeCommandChannel.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace vesk::adventure::testsupport {

namespace fs = std::filesystem;

// Declarations for the stories of the tests: two backgrounds, music, a 3 s voice and a sound
// effect, resolved from "adv/scenario/test/". Casts and effects are declared where a story plays
// them: an animation that no step plays cannot load.
inline const std::string kDefs = "<background id='bg_hill' src='../../background/bg_hill.jpg'/>"
                                 "<background id='bg_room' src='../../background/bg_room.jpg'/>"
                                 "<sound id='m_song' src='../../../sound/m_song.mp3'/>"
                                 "<sound id='v_three' src='../../../sound/v_three.mp3'/>"
                                 "<sound id='se_step' src='../../../sound/se_step.mp3'/>";
// A cast of that id over the fixture cast.
inline std::string castDef(const std::string& id)
{
    return "<cast id='" + id + "' src='../../cast/cast.ssae'/>";
}

// A scenario of these scenes with the declarations above and more.
inline std::string story(const std::string& scenes, const std::string& moreDefs = {})
{
    return "<scenario title='t' version='1'><defs>" + kDefs + moreDefs + "</defs><scenes>" + scenes +
           "</scenes></scenario>";
}

class AdventureTest : public vesk::testing::LoadingHarness {
protected:
    void SetUp() override
    {
        LoadingHarness::SetUp();
        utils::AssetUtil::initNativeResDir();
        writeResources();
        common::SspjBasedControl::installServices(
            {&juggler, common::AnimeControlPlayer::factory({&juggler, rig.gl.renderer.get()}), {}, {}});
        engine::PopUpManager::install(popUps);
        auto& sound = common::SoundManager::instance();
        sound.removeAllAssets();
        sound.setBackend(audio);
        sound.setJuggler(&juggler);
        metrics::Tracker::reset();
        metrics::Tracker::setServices({{}, hits, std::make_shared<vesk::testing::MemoryClientIdStore>(), ""});
        metrics::Tracker::setTrackingId("UA-1-1");
        root = std::make_shared<common::LayeredAssets>(nullptr, services());
        root->setPathResolver([](const std::string& path) {
            return std::filesystem::path(utils::AssetUtil::resolveNativeResFile(path));
        });
        root->addObject(std::string(Constants::LOADING_BUNDLE_NAME), loadBundle());
        loadRootProjects();
    }
    void TearDown() override
    {
        if (screen) {
            screen->removeFromParent();
            screen->dispose();
        }
        popUps->removeAllPopUps(true);
        engine::PopUpManager::install(nullptr);
        auto& sound = common::SoundManager::instance();
        sound.removeAllAssets();
        sound.setBackend(nullptr);
        sound.setJuggler(nullptr);
        common::SspjBasedControl::installServices({});
        metrics::Tracker::reset();
        Vesk::currentUser.reset();
        LoadingHarness::TearDown();
    }

    [[nodiscard]] fs::path res() const { return utils::AssetUtil::resDir(); }

    // The rig's services, with sounds as long as the seconds their file holds.
    [[nodiscard]] common::AssetServices services()
    {
        auto s = rig.services();
        s.decodeSound = [](std::span<const std::uint8_t> bytes, const std::string& name) {
            const double seconds = std::stod(std::string(bytes.begin(), bytes.end()));
            const auto frames = static_cast<std::size_t>(seconds * engine::Sound::kSampleRate);
            return std::make_shared<engine::Sound>(
                name, std::vector<std::int16_t>(frames * engine::Sound::kChannels));
        };
        return s;
    }

    void writeResources()
    {
        const fs::path fixtures = fs::path(VESK_FIXTURES) / "adventure";
        fs::create_directories(res() / "adv/cast");
        for (const char* name : {"cast.ssae", "cast.ssce", "cast.png"}) {
            fs::copy_file(fixtures / "cast" / name, res() / "adv/cast" / name,
                          fs::copy_options::overwrite_existing);
        }
        for (const char* name : {"cast_ch01.ssae", "cast_ch01.ssce", "cast_ch01.png"}) {
            fs::copy_file(fixtures / "player" / name, res() / "adv/cast" / name,
                          fs::copy_options::overwrite_existing);
        }
        fs::create_directories(res() / "adv/effect");
        for (const char* name : {"eff_sparkle.ssae", "eff_sparkle.ssce", "eff_sparkle.png"}) {
            fs::copy_file(fixtures / "player" / name, res() / "adv/effect" / name,
                          fs::copy_options::overwrite_existing);
        }
        fs::create_directories(res() / "adv/background");
        for (const char* name : {"bg_hill.jpg", "bg_room.jpg"}) {
            fs::copy_file(fixtures / "player" / name, res() / "adv/background" / name,
                          fs::copy_options::overwrite_existing);
        }
        for (const char* common : {"se_001", "se_002"}) {
            vesk::testing::writeBytes(dir / "pkg/sound/se/common" / (std::string(common) + ".mp3"), "0.1");
        }
        for (const auto& [name, seconds] : std::vector<std::pair<std::string, std::string>>{
                 {"m_song", "5"}, {"v_three", "3"}, {"se_step", "0.2"}, {"se_fx", "0.2"}}) {
            vesk::testing::writeBytes(res() / "sound" / (name + ".mp3"), seconds);
        }
    }

    void loadRootProjects()
    {
        const auto loaded = vesk::testing::loadPlainProjects(
            juggler, *rig.gl.renderer,
            {{"adventure/hud/adventure.ssae", common::Projects::ADV().id},
             {"vesk/popup/popup.ssae", common::Projects::POPUP().id},
             // A stand-in: the tests open no volume panel.
             {"adventure/cast/cast.ssae", common::Projects::VOLUME_SETTING().id},
             {"adventure/cast/avatar_effect.ssae", common::Projects::AVATAR_EFFECT().id}});
        for (const auto& [id, project] : loaded) {
            root->addProject(id, project);
        }
        root->addProject(common::Projects::AVATAR().id, vesk::testing::avatar::buildBase(textures, true));
    }

    // The shell's maker of project loaders, over plain files.
    [[nodiscard]] std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()> makeLoader()
    {
        return [this] {
            auto context = std::make_shared<sspjplayer::LoaderContext>();
            context->juggler = &juggler;
            context->textures = &textures;
            context->urls = &reader;
            context->log = [](const std::string&) {};
            return std::make_unique<sspjplayer::SspjLoaderManager>(context);
        };
    }

    [[nodiscard]] Adventure::Services screenServices()
    {
        Adventure::Services s;
        s.makeLoader = makeLoader();
        s.channel = channel;
        s.juggler = &juggler;
        s.renderer = rig.gl.renderer.get();
        s.assetServices = services();
        s.quit = [this] { ++quits; };
        return s;
    }

    // Writes the story as "test/{name}" and opens the screen on a hand-over of it.
    std::shared_ptr<Adventure> open(const std::string& xml, const std::string& name = "story",
                                    const std::function<void(screenparam::ADVScreenParam&)>& edit = {})
    {
        vesk::testing::writeBytes(res() / "adv/scenario/test" / (name + ".xml"), xml);
        auto param = std::make_shared<screenparam::ADVScreenParam>("test/" + name, std::nullopt, std::nullopt,
                                                                   "urn:adv:main");
        if (edit) {
            edit(*param);
        }
        args->assets = root;
        args->nextScreenParameter = param;
        return mount(args);
    }
    // Opens the screen on the fixture story of that name (tests/fixtures/adventure/player).
    std::shared_ptr<Adventure> openFixture(const std::string& name)
    {
        std::ifstream in(fs::path(VESK_FIXTURES) / "adventure/player" / (name + ".xml"), std::ios::binary);
        return open({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, name);
    }
    std::shared_ptr<Adventure> mount(std::shared_ptr<common::ScreenArgs> screenArgs)
    {
        screen = std::make_shared<Adventure>(screenServices());
        screen->setScreenArgs(std::move(screenArgs));
        stage->addChild(screen);
        screen->validate();
        return screen;
    }
    // Steps frames, delivering loads, until the first paragraph shows (or 600 frames).
    bool untilPlaying()
    {
        for (int frame = 0; frame < 600 && !playing() && rig.errors.empty(); ++frame) {
            rig.finish();
            juggler.advanceTime(1.0 / 60);
        }
        for (const auto& error : rig.errors) {
            ADD_FAILURE() << error;
        }
        return playing();
    }
    [[nodiscard]] bool playing() const { return screen && screen->uiFrame() && screen->canProceed(); }

    // Moves the clock in one step, then delivers what loaded.
    void step(double seconds)
    {
        juggler.advanceTime(seconds);
        rig.finish();
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            step(1.0 / 60);
        }
    }

    // Takes the screen off the stage and disposes it.
    void closeScreen()
    {
        screen->removeFromParent();
        screen->dispose();
        screen.reset();
    }
    [[nodiscard]] display::UIFrame& hud() const { return *screen->uiFrame(); }
    [[nodiscard]] std::string shownText() const { return hud().textBox()->text(); }
    // A tap at the stage point: began and ended.
    void tapAt(float x, float y)
    {
        stage->touchAt(1, engine::TouchPhase::Began, {x, y});
        stage->touchAt(1, engine::TouchPhase::Ended, {x, y});
    }
    void tapTextBox() { tapAt(310, 960); }
    // The HUD's "next", as a tap on the dialogue frame sends it.
    void next() { hud().dispatchEventWith(display::UIFrame::NEXT); }
    // The sounds started since the last call, by name.
    std::vector<std::string> takePlays() { return vesk::testing::takePlayedSounds(*audio); }
    [[nodiscard]] std::vector<int> sentCommands() const
    {
        return vesk::testing::sentCommandNumbers(*channel);
    }

    // The topmost pop-up of that kind, or null.
    template <class T>
    [[nodiscard]] std::shared_ptr<T> topPopUp() const
    {
        return vesk::testing::topPopUpOf<T>(*popUps);
    }
    // What the run threw, else the first error the steps raised, else "(none)".
    std::string errorOf(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const std::exception& e) {
            return e.what();
        }
        return rig.errors.empty() ? std::string("(none)") : rig.errors.front();
    }
    // The hits of one type ("timing", "event", "screenview").
    [[nodiscard]] std::vector<vesk::testing::RecordingHitSender::Hit> hitsOf(const std::string& type) const
    {
        std::vector<vesk::testing::RecordingHitSender::Hit> found;
        for (const auto& hit : hits->hits) {
            if (hit.get("t") == type) {
                found.push_back(hit);
            }
        }
        return found;
    }

    std::shared_ptr<vesk::testing::RecordingHitSender> hits =
        std::make_shared<vesk::testing::RecordingHitSender>();
    sspjplayer::RendererTextureBackend textures{*rig.gl.renderer};
    sspjplayer::PlainUrlReader reader{juggler, nullptr};
    std::shared_ptr<engine::PopUpManager> popUps = std::make_shared<engine::PopUpManager>(stage, 640, 1136);
    std::shared_ptr<engine::RecordingBackend> audio = std::make_shared<engine::RecordingBackend>();
    std::shared_ptr<vesk::model::testing::FakeCommandChannel> channel =
        std::make_shared<vesk::model::testing::FakeCommandChannel>();
    std::shared_ptr<common::LayeredAssets> root;
    std::shared_ptr<common::ScreenArgs> args = std::make_shared<common::ScreenArgs>();
    std::shared_ptr<Adventure> screen;
    int quits = 0;
};

} // namespace vesk::adventure::testsupport
