#include "vesk/model/data/ChainBattleParam.hpp"
#include "vesk/model/data/ChainBattleScore.hpp"
#include "vesk/model/data/QuestScore.hpp"

#include "vesk/data/MessageCodec.hpp"
#include "vesk/data/Messages.hpp"

#include "support/FakeAssets.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace vesk::model {
namespace {

using Map = ChainBattleScore::Map;

// Turns an absent wire map into an empty one so that maps can be compared directly. This hides the
// difference between the two, so a test that cares must look at the wire field itself.
Map mapOf(const data::IntMap& wire)
{
    return wire ? Map(wire->begin(), wire->end()) : Map{};
}

const Map SIX_ZEROS{{"1", 0}, {"2", 0}, {"3", 0}, {"4", 0}, {"5", 0}, {"6", 0}};

// Returns null if decoding yields another message type, which is why a caller asserts on the
// result.
std::shared_ptr<data::CmdEndQuest> roundTrip(const ChainBattleScore& score)
{
    data::CmdEndQuest request;
    request.processId = "p1";
    score.writeTo(request);
    return std::dynamic_pointer_cast<data::CmdEndQuest>(data::decodeMessage(data::encodeMessage(request)));
}

TEST(ChainBattleScoreTest, FreshScoreGoesOnTheWireUnchanged)
{
    const auto decoded = roundTrip(ChainBattleScore());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(mapOf(decoded->chainMap), SIX_ZEROS);
    EXPECT_EQ(mapOf(decoded->comboMap), SIX_ZEROS);
    // Presence is checked first because mapOf would make an absent map look empty. A fresh score
    // must send an empty enemy map.
    ASSERT_TRUE(decoded->enemyMap);
    EXPECT_TRUE(decoded->enemyMap->empty());
}

TEST(ChainBattleScoreTest, DefeatsCountAndChainsKeepTheirMaximum)
{
    ChainBattleScore score;
    for (const int enemy : {12, 7, 12}) {
        score.countDefeat(enemy);
    }
    // Chain and combo keep their maxima separately: for key "3" the chain 7 comes from the first
    // call and the combo 4 from the second. Key "1" was never recorded and stays 0.
    score.recordChain(3, 7, 2);
    score.recordChain(3, 5, 4);
    const auto decoded = roundTrip(score);
    EXPECT_EQ(mapOf(decoded->enemyMap), (Map{{"12", 2}, {"7", 1}}));
    EXPECT_EQ(mapOf(decoded->chainMap).at("3"), 7);
    EXPECT_EQ(mapOf(decoded->comboMap).at("3"), 4);
    EXPECT_EQ(mapOf(decoded->chainMap).at("1"), 0);
}

class CountingAssets final : public vesk::testing::FakeAssets {
public:
    CountingAssets() : FakeAssets(std::make_shared<vesk::testing::FakeFiles>(), nullptr) {}
    void dispose() override
    {
        ++disposeCount;
        FakeAssets::dispose();
    }
    int disposeCount = 0;
};

class CountingBundle final : public ITimelineBundle {
public:
    void dispose() override { ++disposals; }
    int disposals = 0;
};

TEST(ChainBattleParamTest, DisposeReleasesEachResourceOnce)
{
    auto assets = std::make_shared<CountingAssets>();
    ChainBattleParam param;
    param.assetManager = assets;
    // Only the asset manager is set here, so dispose() also has to cope with the null bundle and
    // sounds. The second call finds the pointers cleared and releases nothing.
    param.dispose();
    param.dispose();
    EXPECT_EQ(assets->disposeCount, 1);
    EXPECT_FALSE(param.assetManager || param.timelineBundle || param.soundAssets);

    auto bundle = std::make_shared<CountingBundle>();
    auto sounds = std::make_shared<CountingAssets>();
    ChainBattleParam full;
    full.timelineBundle = bundle;
    full.soundAssets = sounds;
    full.skillPoint = 3;
    full.dispose();
    full.dispose();
    EXPECT_EQ(bundle->disposals, 1);
    EXPECT_EQ(sounds->disposeCount, 1);
    // Disposal drops resources only; plain values such as the skill points stay readable.
    EXPECT_EQ(full.skillPoint, 3);

    // Declared without an initialiser, so the zeros must come from QuestScore itself.
    const QuestScore zeros;
    EXPECT_EQ(std::tie(zeros.goldsCount, zeros.treasureBoxCommonCount, zeros.treasureBoxRCount,
                       zeros.treasureBoxHRCount, zeros.treasureBoxSRCount),
              std::make_tuple(0, 0, 0, 0, 0));
}

TEST(ChainBattleParamTest, TheRecordsEndReleasesWhatItHoldsOnceTakingTheSoundsOffFirst)
{
    auto bundle = std::make_shared<CountingBundle>();
    auto assets = std::make_shared<CountingAssets>();
    auto sounds = std::make_shared<CountingAssets>();
    std::vector<int> disposedWhenReleased;
    {
        auto param = std::make_shared<ChainBattleParam>();
        param->timelineBundle = bundle;
        param->assetManager = assets;
        param->soundAssets = sounds;
        // Notes the dispose count at the moment the sounds are taken off. A 0 proves that this
        // happens before their disposal, and a single entry proves that it happens once.
        param->releaseSound = [&](const utils::IAssetManager& released) {
            EXPECT_EQ(&released, sounds.get());
            disposedWhenReleased.push_back(sounds->disposeCount);
        };
        // Two holders share the record, so its end comes once, when the block closes and the last
        // of them goes.
        const auto secondHolder = param;
    }
    EXPECT_EQ(std::tuple(bundle->disposals, assets->disposeCount, sounds->disposeCount), std::tuple(1, 1, 1));
    EXPECT_EQ(disposedWhenReleased, std::vector<int>{0}) << "taken off once, before it is disposed";

    // Disposed before its end, the record releases nothing more.
    auto early = std::make_shared<CountingAssets>();
    {
        ChainBattleParam param;
        param.soundAssets = early;
        param.dispose();
    }
    EXPECT_EQ(early->disposeCount, 1);
}

} // namespace
} // namespace vesk::model
