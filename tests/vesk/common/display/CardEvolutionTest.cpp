/*
 * Runs the view that shows a card's before and after stills, with time moved by a juggler and taps
 * sent through the stage. Pictures come from a store that holds only what offer() has made
 * available, and sounds go to a recording backend. A test sets up the card and its stills first,
 * then calls started(), which creates the view, adds it to the stage and starts it. The checks
 * cover the timing of the fade, the end on a tap, and stills that are missing or refused.
 */
#include "vesk/common/display/CardEvolution.hpp"

#include "vesk/common/FakeSoundStore.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/sound/RecordingBackend.hpp"

#include <gtest/gtest.h>

namespace vesk::common {
namespace {

// A store that holds pictures for the files the test made available, and nothing else.
class StillStore : public testing::FakeSoundStore {
public:
    std::string enqueueWithName(Asset asset, const std::optional<std::string>& name,
                                std::shared_ptr<const engine::TextureOptions> options) override
    {
        const std::string given = FakeSoundStore::enqueueWithName(asset, name, options);
        // The base class has just recorded the file, so queued.back() is the one for this call.
        // Its picture is stored under the returned name and is available at once; an unknown file
        // stays queued without a picture, and getTexture() returns null for it.
        if (const auto found = available.find(queued.back()); found != available.end()) {
            loaded[given] = found->second;
        }
        return given;
    }
    [[nodiscard]] TexturePtr getTexture(const std::string& name) const override
    {
        const auto found = loaded.find(name);
        return found != loaded.end() ? found->second : nullptr;
    }
    // Forgets the loaded pictures but keeps the available ones, which belong to the test's setup.
    void dispose() override
    {
        FakeSoundStore::dispose();
        loaded.clear();
    }

    std::map<std::string, TexturePtr> available;
    std::map<std::string, TexturePtr> loaded;
};

class CardEvolutionTest : public ::testing::Test {
protected:
    CardEvolutionTest()
    {
        const std::filesystem::path dir = ::testing::TempDir();
        utils::AssetUtil::setDirectories({dir / "evolution", dir / "app", dir / "pkg", "1.0.0"});
        utils::AssetUtil::initNativeResDir();
        card.evolutionBeforeUrl = "card_101_0";
        card.evolutionAfterUrl = "card_101_1";
        auto& sounds = SoundManager::instance();
        // The sound manager is a shared instance, so assets left by earlier tests are cleared
        // before this fixture adds its own.
        sounds.removeAllAssets();
        sounds.setBackend(backend);
        sounds.addAssets(effects);
    }
    ~CardEvolutionTest() override
    {
        // The manager outlives the fixture; without this, later tests would still use this backend
        // and these sounds.
        SoundManager::instance().removeAllAssets();
        SoundManager::instance().setBackend(nullptr);
    }

    void offer(const std::string& still)
    {
        // The key is the file path rather than the bare still name, because StillStore matches on
        // the queued file.
        store->available[CardEvolution::stillFile(still)] =
            engine::Texture::fromColor(*gl.renderer, 64, 64, 0xFF808080);
    }
    std::shared_ptr<CardEvolution> started()
    {
        // The lambda reads the store member when it is called, so a test can replace the store
        // before starting another view.
        auto view = std::make_shared<CardEvolution>(card, juggler, [this] { return store; });
        stage->addChild(view);
        view->start([this] { ++callbacks; });
        return view;
    }
    void tap()
    {
        // The centre of the 640 by 1136 stage.
        stage->touchAt(1, engine::TouchPhase::Began, {320, 568});
        stage->touchAt(1, engine::TouchPhase::Ended, {320, 568});
    }

    engine::testing::GlTestContext gl{64, 64};
    engine::Juggler juggler;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(640, 1136);
    std::shared_ptr<engine::RecordingBackend> backend = std::make_shared<engine::RecordingBackend>();
    std::shared_ptr<testing::FakeSoundStore> effects =
        std::make_shared<testing::FakeSoundStore>(std::vector<std::string>{"se_001"});
    std::shared_ptr<StillStore> store = std::make_shared<StillStore>();
    data::CmddCardGacha card;
    int callbacks = 0;
};

TEST_F(CardEvolutionTest, ATapHalfASecondInEndsItBeforeTheFade)
{
    offer("card_101_0");
    offer("card_101_1");
    auto view = started();
    ASSERT_EQ(view->state(), CardEvolution::State::Showing);
    ASSERT_NE(view->after(), nullptr);
    // A separate pointer keeps the still alive, so its disposal can be checked after the view has
    // let go of it.
    const auto after = view->after();
    // Half a second is still inside the one-second wait before the fade, so alpha must be 0.
    juggler.advanceTime(0.5);
    EXPECT_FLOAT_EQ(after->alpha(), 0);
    tap();
    EXPECT_EQ(view->state(), CardEvolution::State::Ended);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(testing::takeSoundNames(*backend), std::vector<std::string>{"se_001"});
    EXPECT_EQ(store->disposals, 1);
    EXPECT_EQ(view->before(), nullptr);
    EXPECT_TRUE(after->disposed());
    // Ending early must also take the waiting fade off the juggler.
    EXPECT_EQ(juggler.size(), 0U);
    // A tap after the end must not call back a second time.
    tap();
    EXPECT_EQ(callbacks, 1);
}

TEST_F(CardEvolutionTest, TheAfterStillFadesInAfterOneSecondOverOne)
{
    offer("card_101_0");
    offer("card_101_1");
    auto view = started();
    // One second of waiting plus half of the one-second fade gives alpha 0.5.
    juggler.advanceTime(1.5);
    EXPECT_NEAR(view->after()->alpha(), 0.5, 1e-5);
    // 2.1 seconds in total is past the end of the fade at 2.0, so alpha stays at 1.
    juggler.advanceTime(0.6);
    EXPECT_FLOAT_EQ(view->after()->alpha(), 1);
}

TEST_F(CardEvolutionTest, MissingOrRefusedStillsShowWhatLoadedAndATapStillEnds)
{
    offer("card_101_0");
    card.evolutionAfterUrl = "../../../etc/passwd";
    auto view = started();
    EXPECT_NE(view->before(), nullptr);
    EXPECT_EQ(view->after(), nullptr);
    const std::string refused = store->queued.back();
    // Two outcomes are accepted: a path that begins with the resource directory, or the marker for
    // a refused file.
    EXPECT_TRUE(refused.starts_with(utils::AssetUtil::resDir()) || refused == utils::AssetUtil::REFUSED_FILE)
        << refused;
    tap();
    EXPECT_EQ(callbacks, 1);

    // The second view gets no before name at all, and an empty store, so that the still offered
    // above cannot reach it.
    card.evolutionBeforeUrl.reset();
    store = std::make_shared<StillStore>();
    auto bare = started();
    EXPECT_EQ(bare->before(), nullptr);
    tap();
    // The count covers both views. It rises by one, so the view that ended earlier does not answer
    // this tap.
    EXPECT_EQ(callbacks, 2);
}

} // namespace
} // namespace vesk::common
