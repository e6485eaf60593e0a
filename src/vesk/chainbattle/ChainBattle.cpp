#include "vesk/chainbattle/ChainBattle.hpp"

#include "vesk/chainbattle/bean/ChainBattleBean.hpp"
#include "vesk/chainbattle/bean/ChainBattleSspjProjectsBean.hpp"
#include "vesk/model/data/QuestScore.hpp"

namespace vesk::chainbattle {

ChainBattle::ChainBattle(Bundle bundle, std::shared_ptr<utils::IAssetManager> assetManager,
                         std::shared_ptr<ChainBattleSspjProjectsBean> projects,
                         std::shared_ptr<ChainBattleBean> battle, model::QuestScore& questScore,
                         std::function<void()> win, std::function<void()> lose,
                         AvatarBattleScreen::Services services, BattleSceneFactory sceneFactory)
    : bundle_(std::move(bundle)), assetManager_(std::move(assetManager)), projects_(std::move(projects)),
      battle_(std::move(battle)), questScore_(questScore), win_(std::move(win)), lose_(std::move(lose)),
      services_(std::move(services)), sceneFactory_(std::move(sceneFactory))
{
}

ChainBattle::~ChainBattle() = default;

void ChainBattle::start() {}

void ChainBattle::dispose()
{
    DisplayObjectContainer::dispose();
}

} // namespace vesk::chainbattle
