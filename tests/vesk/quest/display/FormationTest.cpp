// The formation view on the avatar rig: the walkers by slot from the cache or composed, the
// swap through the panel and the swap dialog with the server's answer, the bursts, the balloon and
// the voice layers, a failing avatar, and what a view left mid-way leaves running.

#include "vesk/quest/display/Formation.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/common/FakeSoundStore.hpp"
#include "vesk/common/avatar/AvatarHarness.hpp"
#include "vesk/common/avatar/CharIconManager.hpp"
#include "vesk/common/avatar/ClothedAvatarCache.hpp"
#include "vesk/common/avatar/Walker.hpp"
#include "vesk/common/display/FakeControlPlayer.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/StockedAssets.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/model/FakeCommandChannel.hpp"
#include "vesk/quest/display/FormationBalloon.hpp"
#include "vesk/quest/particle/FormationParticleSystem.hpp"

#include "support/FakeAssets.hpp"

#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/sound/RecordingBackend.hpp"
#include "engine/ui/Button.hpp"

#include <fstream>
#include <sstream>

namespace vesk::quest {
namespace {

using Ids = std::vector<int>;

// Reads the whole file into a string. A file that cannot be opened gives an empty string and no
// error, so a wrong name shows up later, where the text is used.
std::string fixture(const char* name)
{
    std::ifstream in(std::string(VESK_FIXTURES) + "/pex/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A voice layer whose loaded sounds are real, silent sounds.
class VoiceLayer : public vesk::testing::FakeAssets {
public:
    using FakeAssets::FakeAssets;
    // The base class decides whether a name is known, and an unknown one stays null. For a known
    // name a silent sound is made at the first request and kept, so later requests get the same
    // object.
    [[nodiscard]] SoundPtr getSound(const std::string& name) const override
    {
        if (!FakeAssets::getSound(name)) {
            return nullptr;
        }
        auto& sound = sounds_[name];
        if (!sound) {
            sound = std::make_shared<engine::Sound>(name, std::vector<std::int16_t>(882, 0));
        }
        return sound;
    }

private:
    // Mutable because getSound is const yet fills this map.
    mutable std::map<std::string, SoundPtr> sounds_;
};

// Fixture for the formation view on real avatar composition. The services, the sound manager, the
// avatar cache and the party are shared by the whole process, so the constructor puts them in a
// known state and the destructor empties them again.
class FormationTest : public vesk::testing::AvatarHarness {
protected:
    FormationTest()
    {
        // Each control asks this factory for its player, so players holds them in the order in
        // which they were made; open() relies on that.
        common::SspjBasedControl::installServices(
            {&juggler, [this](const auto&) { return makePlayer(); }, {}, {}});
        auto& sounds = common::SoundManager::instance();
        sounds.removeAllAssets();
        sounds.setBackend(backend);
        sounds.addAssets(seStore);
        // An avatar left over from another test would hide whether a view composed it or found it.
        common::ClothedAvatarCache::instance().clearAll();
        Vesk::leaderCharId = 1;
        setParty({1, 2, 3, 4, 5});
        files->add("burst.xml", fixture("sparkle.pex"));
    }
    ~FormationTest() override
    {
        // The views go first, while the cache, the sound manager and the services they may use are
        // still in place.
        stage->removeChildren(true);
        common::ClothedAvatarCache::instance().clearAll();
        Vesk::setCharFormation(std::nullopt);
        common::SoundManager::instance().removeAllAssets();
        common::SoundManager::instance().setBackend(nullptr);
        // The installed services hold a pointer to juggler and a lambda with this, and both would
        // dangle once the fixture is gone.
        common::SspjBasedControl::installServices({});
    }

    // The view owns its layer: each view gets a new one holding the burst's two files.
    std::shared_ptr<vesk::testing::FakeAssets> newViewAssets()
    {
        auto assets = std::make_shared<vesk::testing::FakeAssets>(files, [](std::exception_ptr) {});
        // The particle file is queued and loaded like any asset, while the texture below is put in
        // directly. Their keys end in the same class name and differ in the prefix.
        assets->enqueueWithName(std::filesystem::path("burst.xml"),
                                std::string(common::SimpleParticleBase::PARTICLE_CONFIG_BASE_NAME) +
                                    FormationParticleSystem::CLASS_NAME,
                                nullptr);
        assets->loadQueue([](double) {});
        assets->putTexture(std::string(common::SimpleParticleBase::PARTICLE_TEXTURE_BASE_NAME) +
                               FormationParticleSystem::CLASS_NAME,
                           engine::Texture::fromColor(*gl.renderer, 8, 8, 0xFFFFFFFF));
        return assets;
    }

    // Each player shows the five slot parts, so that the walkers have their places.
    std::shared_ptr<common::IControlPlayer> makePlayer()
    {
        // The parts stand 100 apart at x 0 to 400, named as the view looks them up. Each player
        // gets them, the balloon's included, since the factory does not know who is asking.
        auto player = std::make_shared<common::testing::FakeControlPlayer>();
        auto display = std::static_pointer_cast<engine::DisplayObjectContainer>(player->display());
        for (std::size_t slot = 0; slot < Formation::SLOTS; ++slot) {
            auto part = std::make_shared<engine::DisplayObjectContainer>();
            part->setName(Formation::slotPart(slot));
            part->setPosition(100.0F * static_cast<float>(slot), 400);
            display->addChild(part);
        }
        players.push_back(player);
        return player;
    }

    static void setParty(const Ids& ids)
    {
        model::FormationChar::List party;
        for (const int id : ids) {
            // The HP is 100 times the id, so the party 1 to 5 has 1500 in total in whatever order
            // it stands.
            party.push_back(std::make_shared<model::FormationChar>(static_cast<std::uint32_t>(id), 10 + id,
                                                                   100 * id, 10, 0));
        }
        Vesk::setCharFormation(party);
    }
    static Ids hubIds()
    {
        Ids ids;
        // The party is held in a local because the loop would otherwise run over a temporary. It
        // must be set, as it is dereferenced unchecked.
        const auto hub = Vesk::charFormation();
        for (const auto& member : *hub) {
            ids.push_back(static_cast<int>(member->charId));
        }
        return ids;
    }
    static Ids walkerIds(const Formation& view)
    {
        Ids ids;
        for (const auto& walker : view.walkers()) {
            // An empty slot is written as 0, which no test character uses as its id.
            ids.push_back(walker ? walker->id() : 0);
        }
        return ids;
    }
    // The walker of each slot stands in that slot's part.
    static bool walkersInTheirSlots(const Formation& view)
    {
        for (std::size_t slot = 0; slot < Formation::SLOTS; ++slot) {
            const auto& walker = view.walkers()[slot];
            // An empty slot passes, so a test that needs a walker to be there has to compare
            // walkerIds as well.
            if (walker && (!walker->parent() || walker->parent()->name() != Formation::slotPart(slot))) {
                return false;
            }
        }
        return true;
    }

    // Cached characters use a copy of the base; the others are composed from the base.
    std::shared_ptr<Formation> open(const Ids& cached = {1, 2, 3, 4, 5})
    {
        for (const int id : cached) {
            // Each character gets its own clone, so no two cache entries share the base project.
            common::ClothedAvatarCache::instance().updateProject(id, base->clone());
        }
        Formation::Services services;
        services.channel = channel;
        services.renderer = gl.renderer.get();
        services.loaderContext = context;
        // Each layer the view asks for is also kept in voiceLayers, so a test can count the files
        // read. The layer's parent is the one passed in, or none if that is not a FakeAssets.
        services.makeLayer = [this](const std::shared_ptr<common::IAssets>& parent) {
            auto layer = std::make_shared<VoiceLayer>(
                files, [](std::exception_ptr) {},
                std::dynamic_pointer_cast<vesk::testing::FakeAssets>(parent));
            voiceLayers.push_back(layer);
            return layer;
        };
        // Players pile up over several openings in one test, so the new view's are found by
        // counting from here.
        const auto first = players.size();
        auto view = std::make_shared<Formation>(newViewAssets(),
                                                std::make_shared<sspjplayer::Project>("formation.sspj"), base,
                                                nullptr, icons, std::move(services));
        stage->addChild(view);
        view->validate();
        // The view's player, then its balloon's.
        viewPlayer = players.at(first);
        balloonPlayer = players.at(first + 1);
        return view;
    }
    // Touch, panel, swap dialog, the target's button; the reply is left to the test.
    void swap(Formation& view, std::size_t from, std::size_t to)
    {
        // The slot touched must hold a walker, as it is dereferenced unchecked. Each finish() then
        // completes a movement: the first opens the panel so that its button can be tapped, the
        // second follows the tap and leads to the swap dialog.
        view.walkers()[from]->dispatchEventWith(common::Walker::TOUCHED, false, view.walkers()[from]->id());
        viewPlayer->finish();
        viewPlayer->tap(Formation::SHIFT_BUTTON);
        viewPlayer->finish();
        // Guards the index below. A failure here leaves this helper but not the test that called
        // it.
        ASSERT_EQ(view.swapButtons().size(), Formation::SLOTS);
        view.swapButtons()[to]->dispatchEventWith(engine::Button::TRIGGERED);
    }
    // With status 0 and the defaults it is a plain confirmation, with no line to show and no voice
    // to play.
    static std::shared_ptr<data::CmdCharacterChangeResp> answer(data::Uint status, std::string text = {},
                                                                std::string voice = {})
    {
        auto reply = std::make_shared<data::CmdCharacterChangeResp>();
        reply->status = status;
        reply->text = std::move(text);
        reply->voiceFileName = std::move(voice);
        return reply;
    }
    std::vector<std::string> takeSounds() { return common::testing::takeSoundNames(*backend); }
    void addVoice(const std::string& name)
    {
        // The name goes through the asset resolver, so the file is registered under the resolved
        // path and not under the bare voice name.
        files->add(utils::AssetUtil::resolveOutsideName("sound/voice/" + name + ".mp3"));
    }

    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(640, 1136);
    std::vector<std::shared_ptr<common::testing::FakeControlPlayer>> players;
    std::shared_ptr<common::testing::FakeControlPlayer> viewPlayer;
    std::shared_ptr<common::testing::FakeControlPlayer> balloonPlayer;
    std::shared_ptr<engine::RecordingBackend> backend = std::make_shared<engine::RecordingBackend>();
    std::shared_ptr<common::testing::FakeSoundStore> seStore =
        std::make_shared<common::testing::FakeSoundStore>(std::vector<std::string>{"se_001", "se_002"});
    std::shared_ptr<model::testing::FakeCommandChannel> channel =
        std::make_shared<model::testing::FakeCommandChannel>();
    std::shared_ptr<vesk::testing::FakeFiles> files = std::make_shared<vesk::testing::FakeFiles>();
    std::shared_ptr<common::testing::StockedAssets> iconStore =
        std::make_shared<common::testing::StockedAssets>();
    // Refers to iconStore, which must therefore be declared before it.
    common::CharIconManager icons{*iconStore};
    // Holds a share of each layer, so the layers outlive the view that asked for them.
    std::vector<std::shared_ptr<VoiceLayer>> voiceLayers;
};

TEST_F(FormationTest, APartyThatIsNotFiveRaisesBeforeAnythingIsShown)
{
    setParty({1, 2, 3, 4});
    EXPECT_THROW(
        {
            try {
                // The message is checked inside and the error thrown on, so that the outer macro
                // still sees it and can check its type.
                open();
            } catch (const engine::Error& error) {
                EXPECT_STREQ(error.what(), Formation::PARTY_SIZE_ERROR);
                throw;
            }
        },
        engine::Error);
}

TEST_F(FormationTest, WalkersStandInSlotOrderFromTheCacheOrComposedAndCachedAndTheOpeningPlaysAfterTheLast)
{
    setParty({3, 1, 5, 2, 4});
    // Characters 1 and 5 come from the cache; 3, 2 and 4 have to be composed, which mixes both
    // ways within one chain.
    const auto view = open({1, 5});
    // The total comes from the party, so it is right before all the walkers are there.
    EXPECT_EQ(view->totalHp(), 1500u);
    // Slots are filled one after another, so a walker in the last slot means the chain is done.
    stepUntil([&] { return view->walkers()[4] != nullptr; });
    EXPECT_EQ(walkerIds(*view), (Ids{3, 1, 5, 2, 4}));
    EXPECT_TRUE(walkersInTheirSlots(*view));
    for (const int id : {2, 3, 4}) {
        EXPECT_TRUE(common::ClothedAvatarCache::instance().hasKey(id)) << "composed and cached: " << id;
    }
    // The opening must be the latest entry in the log; had it started before the last walker, that
    // walker would come in during it.
    EXPECT_EQ(viewPlayer->log.back(), "range formation_start+0 formation_select_start+0");
}

TEST_F(FormationTest, AConfirmedSwapMovesPartyHubWalkersAndLeaderAndAnythingElseChangesNothing)
{
    // Each case starts from 1, 2, 3, 4, 5. Swapping slots 0 and 3 gives 4, 2, 3, 1, 5, and the
    // leader is whoever stands in slot 0, now 4; swapping 2 and 4 leaves slot 0 and so the leader
    // alone.
    const struct {
        const char* name;
        std::size_t from;
        std::size_t to;
        int sendResult;
        data::Uint status;
        bool sent;
        Ids after;
        int leader;
    } cases[] = {
        {"slot 0 with 3 makes a new leader", 0, 3, 0, 0, true, {4, 2, 3, 1, 5}, 4},
        {"2 with 4 keeps the leader", 2, 4, 0, 0, true, {1, 2, 5, 4, 3}, 1},
        {"the same slot sends nothing", 1, 1, 0, 0, false, {1, 2, 3, 4, 5}, 1},
        {"status 1 changes nothing", 0, 3, 0, 1, true, {1, 2, 3, 4, 5}, 1},
        {"a refused send changes nothing", 0, 3, -1, 0, true, {1, 2, 3, 4, 5}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Party, leader and channel outlast a case, so each one sets them again.
        setParty({1, 2, 3, 4, 5});
        Vesk::leaderCharId = 1;
        channel->sent.clear();
        channel->nextResult = c.sendResult;
        // With all five cached the walkers stand as soon as the view is open, so the swap needs no
        // waiting.
        const auto view = open();
        const auto shownBadgesHp = view->totalHp();
        swap(*view, c.from, c.to);
        EXPECT_TRUE(view->swapButtons().empty()) << "the dialog closes without waiting";
        ASSERT_EQ(channel->sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            const auto& request = dynamic_cast<const data::CmdCharacterChange&>(*channel->sent.front().cmd);
            // The party stands in id order, so the character in a slot is the slot plus one: slots
            // 0 and 3 are sent as 1 and 4.
            EXPECT_EQ(request.startCharacterId, c.from + 1);
            EXPECT_EQ(request.endCharacterId, c.to + 1);
            // A refused send gets no reply; the view has to stay unchanged without one.
            if (c.sendResult >= 0) {
                channel->reply(answer(c.status, c.status == 0 ? "" : "text"));
            }
        }
        EXPECT_EQ(hubIds(), c.after);
        EXPECT_EQ(walkerIds(*view), c.after);
        EXPECT_TRUE(walkersInTheirSlots(*view));
        EXPECT_EQ(Vesk::leaderCharId, c.leader);
        EXPECT_EQ(view->totalHp(), shownBadgesHp);
        EXPECT_FALSE(view->balloon()->visible()) << "no text, or not applied";
        // An applied swap gives one burst for each of the two walkers moved, anything else none.
        const bool moved = c.after != Ids{1, 2, 3, 4, 5};
        EXPECT_EQ(view->burstCount(), moved ? 2u : 0u);
        juggler.advanceTime(Formation::BURST_SECONDS);
        EXPECT_EQ(view->burstCount(), 0u) << "both bursts end after 0.5 s";
        stage->removeChildren(true);
    }
}

TEST_F(FormationTest, TheLineShowsInTheBalloonATouchClosesItAndEachVoiceLayerLiesOverTheLast)
{
    addVoice("quest/formation/v_formation_ch01");
    const auto view = open();
    swap(*view, 0, 1);
    // The reply has both a line and a voice, so the balloon and the sound are started by the same
    // answer.
    channel->reply(answer(0, "任せて", "quest/formation/v_formation_ch01"));
    EXPECT_EQ(hubIds(), (Ids{2, 1, 3, 4, 5}));
    ASSERT_TRUE(view->balloon()->visible());
    ASSERT_TRUE(view->balloon()->message());
    EXPECT_EQ(view->balloon()->message()->text(), "任せて");
    EXPECT_FALSE(view->balloon()->message()->visible()) << "until the balloon opened";
    balloonPlayer->finish();
    EXPECT_TRUE(view->balloon()->message()->visible());
    ASSERT_EQ(view->voiceLayers().size(), 1u);
    // One file read shows that the first layer loaded the voice itself; the second swap is
    // compared with this.
    EXPECT_EQ(voiceLayers[0]->filesRead(), 1);
    const auto sounds = takeSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "v_formation_ch01"), sounds.end())
        << "played under its last path segment";

    // The same two slots again, so the party is back at 1, 2, 3, 4, 5 after this one; the third
    // swap brings 2, 1, 3, 4, 5 once more.
    swap(*view, 0, 1);
    EXPECT_FALSE(view->balloon()->visible()) << "a touch closes the balloon";
    channel->reply(answer(0, "", "quest/formation/v_formation_ch01"));
    ASSERT_EQ(view->voiceLayers().size(), 2u);
    EXPECT_EQ(voiceLayers[1]->filesRead(), 0) << "the first layer holds it already";
    EXPECT_TRUE(view->voiceLayers()[1]->getSound("v_formation_ch01")) << "found through its parent";

    swap(*view, 0, 1);
    // Status 0 alone decides the swap. A voice name that cannot be resolved still gets its layer,
    // but must not undo the move.
    channel->reply(answer(0, "", "../../etc/passwd"));
    EXPECT_EQ(view->voiceLayers().size(), 3u) << "a refused name loads as a missing file";
    EXPECT_EQ(hubIds(), (Ids{2, 1, 3, 4, 5})) << "and the swap stands";
}

TEST_F(FormationTest, WithTheThirdAvatarFailingTheChainStopsAndASwapMovesTheOneWalkerThereIs)
{
    // Takes away a picture that character 3 needs, so composing it fails while the others could
    // still succeed.
    std::filesystem::remove(res() / "avatar/image/avatar_head_ch03.rqz");
    // Character 3 is left out of the cache; a cached copy would need no load, and nothing would
    // fail.
    const auto view = open({1, 2, 4, 5});
    // The same load of the test's own ends after the view's.
    const auto probe = avatar(3);
    // The value checked is the error of the load, so the probe has to fail as well.
    ASSERT_TRUE(loadAndWait(*probe).front().has_value());
    // Some more frames give a chain that wrongly went on the time to show itself.
    stepFrames(10);
    // Characters 4 and 5 are cached and still do not appear, because their turn comes after the
    // failed one.
    EXPECT_EQ(walkerIds(*view), (Ids{1, 2, 0, 0, 0})) << "the chain stops at the failed load";
    swap(*view, 0, 4);
    channel->reply(answer(0));
    EXPECT_EQ(hubIds(), (Ids{5, 2, 3, 4, 1}));
    // Walker 1 moves to slot 4 and leaves slot 0 empty, as character 5 had no walker to send back.
    // The party itself is swapped in full, and the single walker moved gives a single burst.
    EXPECT_EQ(walkerIds(*view), (Ids{0, 2, 0, 0, 1}));
    EXPECT_TRUE(walkersInTheirSlots(*view));
    EXPECT_EQ(view->burstCount(), 1u);
}

TEST_F(FormationTest, AViewLeftMidBurstMidVoiceOrMidChainRunsNothingAndUnregistersItsVoices)
{
    addVoice("v_formation_ch02");
    {
        const auto view = open();
        swap(*view, 0, 1);
        channel->reply(answer(0, "", "v_formation_ch02"));
        ASSERT_EQ(view->burstCount(), 2u);
        // Disposes the view while both bursts run; at the end of this scope the test lets go of it
        // too, before the juggler moves on.
        stage->removeChildren(true);
    }
    // Runs the time the bursts would have needed; one still registered would now act on a disposed
    // view.
    juggler.advanceTime(Formation::BURST_SECONDS);
    takeSounds();
    common::SoundManager::instance().playSE("se_001", true);
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"se_001"})) << "no disposed voice layer is asked";

    common::ClothedAvatarCache::instance().clearAll();
    // The swap above left 2, 1, 3, 4, 5. The ids must be in slot order again, since the character
    // still loading is worked out from the slot count below.
    setParty({1, 2, 3, 4, 5});
    std::size_t shown = 0;
    {
        // Pictures read before may compose an avatar at once: the chain stands at its first load.
        const auto view = open({});
        const auto& walkers = view->walkers();
        // The number of walkers ready at once depends on what earlier loads have left behind, so
        // it is counted and not assumed.
        shown = static_cast<std::size_t>(std::count_if(walkers.begin(), walkers.end(),
                                                       [](const auto& walker) { return walker != nullptr; }));
        stage->removeChildren(true);
    }
    // If all five were ready there would be no load under way and nothing to observe.
    ASSERT_LT(shown, Formation::SLOTS);
    // The next character in line is the one loading: with none shown it is 1, with two shown it is
    // 3.
    const int late = static_cast<int>(shown) + 1;
    stepUntil([late] { return common::ClothedAvatarCache::instance().hasKey(late); });
    EXPECT_TRUE(common::ClothedAvatarCache::instance().hasKey(late)) << "a late load still fills the cache";
    // Gives a chain that outlived its view the time to start on the next character.
    stepFrames(10);
    // If the late one is character 5, there is no next character to check.
    if (late < static_cast<int>(Formation::SLOTS)) {
        EXPECT_FALSE(common::ClothedAvatarCache::instance().hasKey(late + 1)) << "the chain went no further";
    }
}

} // namespace
} // namespace vesk::quest
