/*
 * Runs one battle as a chain of asynchronous steps, where each step receives the chain and calls
 * notify to let the next one run; a step that does not notify halts the sequence. The record and
 * its chainBattleParam are the shared state: loaded resources and the battle's result are written
 * there, and the next battle's state is read back from there. Callbacks can arrive after the
 * screen has been left, so they test for disposal before they touch it. Disposal releases what
 * belongs to this battle alone and merely lets go of what the record holds.
 */
#include "vesk/ChainBattleContainer.hpp"

#include "vesk/chainbattle/ChainBattle.hpp"
#include "vesk/chainbattle/EnemyLoaderManager.hpp"
#include "vesk/chainbattle/bean/ChainBattleBean.hpp"
#include "vesk/chainbattle/bean/ChainBattleSspjProjectsBean.hpp"
#include "vesk/chainbattle/util/BattleClips.hpp"
#include "vesk/chainbattle/util/ChainBattleSoundUtil.hpp"
#include "vesk/common/avatar/ClothedAvatarCache.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/ProjectLoadError.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/timeline/KeptTimelineBundle.hpp"
#include "vesk/common/timeline/OneBundleLoad.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/loading/LoadingLayer.hpp"
#include "vesk/model/data/ChainBattleParam.hpp"
#include "vesk/model/data/QuestScore.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/FunctionChain.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include <filesystem>
#include <utility>

namespace vesk {
namespace {

using chainbattle::ChainBattleBean;
using chainbattle::ChainBattleEnemyBean;
using screenparam::HexMapScreenParam;

std::string mapNameOf(const HexMapScreenParam& record)
{
    return record.xmlName;
}

// The fault of the next battle's data, or none when it keeps to the data model.
std::optional<std::string> faultOf(const data::CmddChainBattleData& data)
{
    const auto& party = data.party;
    if (!party || !party->characterList ||
        party->characterList->size() != ChainBattleContainer::PARTY_MEMBERS) {
        return "the party is not six members";
    }
    bool leader = false;
    // Only the range of the ids is tested, not that they differ: two members with id 3 pass, while
    // an id of 0 or 7 does not.
    for (const auto& member : *party->characterList) {
        if (!member || member->charId < 1 || member->charId > ChainBattleContainer::PARTY_MEMBERS) {
            return "a member's character id is outside 1 to 6";
        }
        leader = leader || member->isLeader;
    }
    if (!leader) {
        return "the party has no leader";
    }
    // front() needs a list that exists and has an entry, which checkBattleData has established
    // before calling here. Only the first party is examined, so a bad later one is reported when
    // its own battle comes up.
    const auto& enemies = data.enemyPartyList->front();
    if (!enemies || !enemies->enemyList || enemies->enemyList->empty()) {
        return "the enemy party has no enemies";
    }
    for (const auto& enemy : *enemies->enemyList) {
        if (!enemy || enemy->enemyId < ChainBattleEnemyBean::ENEMY_ID_FIRST ||
            enemy->enemyId > ChainBattleEnemyBean::ENEMY_ID_LAST) {
            return "an enemy id is outside 1 to 37";
        }
    }
    return std::nullopt;
}

// Stored in the record as the way to release the sound layer. A plain function captures no screen,
// so it can still be called when the screen that loaded the sounds is gone.
void releaseSoundLayer(const utils::IAssetManager& sounds)
{
    common::SoundManager::instance().removeAssets(sounds);
}

} // namespace

ChainBattleContainer::ChainBattleContainer(Services services) : services_(std::move(services)) {}

ChainBattleContainer::MakePuzzle
ChainBattleContainer::chainBattle(chainbattle::AvatarBattleScreen::Services scene)
{
    // The scene services are passed on without being moved, so one maker can build more than one
    // puzzle.
    return [scene = std::move(scene)](PuzzleArgs args) {
        auto puzzle = std::make_shared<chainbattle::ChainBattle>(
            std::move(args.bundle), std::move(args.assetManager), std::move(args.projects),
            std::move(args.battle), *args.score, std::move(args.win), std::move(args.lose), scene);
        // The start function travels beside the view in the same Puzzle. A weak reference keeps a
        // stored copy of that function from holding the puzzle alive after its view is released.
        const std::weak_ptr<chainbattle::ChainBattle> weak = puzzle;
        return Puzzle{puzzle, [weak] {
                          if (const auto shown = weak.lock()) {
                              shown->start();
                          }
                      }};
    };
}

ChainBattleContainer::~ChainBattleContainer() = default;

void ChainBattleContainer::checkBattleData(const HexMapScreenParam& record)
{
    const auto& data = record.battleData;
    // An absent or empty list is reported as no enemy party; a list whose first entry is null gets
    // past this test and is reported by faultOf as bad data.
    if (!data || !data->enemyPartyList || data->enemyPartyList->empty()) {
        throw engine::Error(NO_ENEMY_PARTY + mapNameOf(record));
    }
    if (const auto fault = faultOf(*data)) {
        throw engine::Error(BAD_BATTLE_DATA + mapNameOf(record) + ": " + *fault);
    }
}

std::shared_ptr<ChainBattleBean> ChainBattleContainer::buildState(HexMapScreenParam& record)
{
    // Callers can reach this function without initialize, and the code below dereferences the
    // party and the first enemy party unchecked. Checking first also means a refused record keeps
    // its list whole.
    checkBattleData(record);
    auto state = std::make_shared<ChainBattleBean>();
    // Before the quest's first battle there may be no param yet, which counts as 0 points. Later
    // battles start from what onWin stored.
    state->skillPoint = record.chainBattleParam ? record.chainBattleParam->skillPoint : 0;
    const auto& data = *record.battleData;
    state->bgImage = data.bgImage.value_or("");
    if (record.battleScore) {
        state->battleScore = record.battleScore;
    }
    state->partyBean = std::make_shared<chainbattle::ChainBattlePartyBean>(*data.party);
    // The party starts with the hit points the record holds, which endBattle wrote after the
    // battle before.
    state->partyBean->hp = record.hp;
    for (const auto& member : *data.party->characterList) {
        state->partyBean->addCharacter(std::make_shared<chainbattle::ChainBattleCharacterBean>(*member));
    }
    auto& parties = *record.battleData->enemyPartyList;
    // Taken by value, because erasing the first entry would leave a reference to it naming another
    // party or nothing. From a list of three parties this battle uses the first and leaves two, so
    // the next call gets the second.
    const auto enemies = parties.front();
    parties.erase(parties.begin());
    // Within this loop record is one enemy's entry and hides the function's parameter of the same
    // name.
    for (const auto& record : *enemies->enemyList) {
        auto enemy = std::make_shared<ChainBattleEnemyBean>(*record);
        enemy->dropList = chainbattle::ChainBattleDropBean::listOf(record->dropList);
        state->enemyList.push_back(std::move(enemy));
    }
    return state;
}

std::function<void()> ChainBattleContainer::guarded(std::function<void(ChainBattleContainer&)> callback)
{
    // Needs a screen already owned by a shared_ptr, so it is of no use in the constructor, where
    // the weak pointer would be empty. The locked pointer is held throughout the callback, so the
    // screen outlives the call even if the callback drops its last other owner.
    return [weak = std::weak_ptr<engine::DisplayObject>(weak_from_this()), callback = std::move(callback)] {
        const auto alive = weak.lock();
        if (alive && !alive->disposed()) {
            callback(static_cast<ChainBattleContainer&>(*alive));
        }
    };
}

void ChainBattleContainer::initialize()
{
    engine::Component::initialize();
    record_ = args_ ? args_->parameterAs<HexMapScreenParam>() : nullptr;
    if (!record_) {
        throw engine::Error(NOT_A_RECORD);
    }
    mapName_ = mapNameOf(*record_);
    // Refused before anything is built or taken off the list.
    checkBattleData(*record_);
    // Done only after the record has been accepted: a throw above leaves the parameter in the
    // arguments. From here record_ keeps it for the screen.
    args_->clearParameter();
    run();
}

void ChainBattleContainer::run()
{
    // Turns a member function into a chain step that does nothing once the screen is gone or
    // disposed. The chain is then not notified, so the remaining steps do not run.
    const auto step = [this](void (ChainBattleContainer::*method)(const Chain&)) {
        return [weak = std::weak_ptr<engine::DisplayObject>(weak_from_this()), method](const Chain& chain) {
            const auto alive = weak.lock();
            if (alive && !alive->disposed()) {
                (static_cast<ChainBattleContainer&>(*alive).*method)(chain);
            }
        };
    };
    // The order of the steps is fixed by what they read: makeState supplies the background's name
    // and the enemy list, takeKept decides which loads are skipped, loadEnemies uses the project
    // loader's context, and fillProjects needs both the projects and the finished enemy loader.
    chain_ = utils::FunctionChain::create();
    chain_
        ->f([](const Chain& chain) {
            // This step uses no member of the screen, so it goes without the guard. The captured
            // chain keeps itself alive until init has answered, and the next step then tests
            // whether the screen is still there.
            if (loading::LoadingLayer::isInit()) {
                chain->notify();
            } else {
                loading::LoadingLayer::init([chain] { chain->notify(); });
            }
        })
        ->f(step(&ChainBattleContainer::showLoading))
        ->f(step(&ChainBattleContainer::makeState))
        ->f(step(&ChainBattleContainer::takeKept))
        ->f(step(&ChainBattleContainer::loadBundle))
        ->f(step(&ChainBattleContainer::loadBackground))
        ->f(step(&ChainBattleContainer::loadSounds))
        ->f(step(&ChainBattleContainer::loadProjects))
        ->f(step(&ChainBattleContainer::loadEnemies))
        ->f(step(&ChainBattleContainer::fillProjects))
        ->complete(guarded([](ChainBattleContainer& self) { self.startPuzzle(); }));
    chain_->execute();
}

void ChainBattleContainer::showLoading(const Chain& chain)
{
    loading::LoadingLayer::start();
    loadingShown_ = true;
    chain->notify();
}

void ChainBattleContainer::makeState(const Chain& chain)
{
    state_ = buildState(*record_);
    chain->notify();
}

void ChainBattleContainer::takeKept(const Chain& chain)
{
    if (!record_->chainBattleParam) {
        record_->chainBattleParam = std::make_shared<model::ChainBattleParam>();
    }
    // The same object as in the record, not a copy, so what the loading steps store through kept_
    // is there for the next battle. Each of the three resources is tested by itself: a record with
    // a bundle but no sounds loads only what it lacks.
    kept_ = record_->chainBattleParam;
    bundle_ = common::KeptTimelineBundle::bundleOf(kept_->timelineBundle);
    assetManager_ = kept_->assetManager;
    soundAssets_ = kept_->soundAssets;
    chain->notify();
}

void ChainBattleContainer::loadBundle(const Chain& chain)
{
    // Without a juggler there is nothing to run the load on, so the battle goes on with a null
    // bundle.
    if (bundle_ || !services_.juggler) {
        chain->notify();
        return;
    }
    // The callback below holds a plain this instead of a weak reference; it relies on dispose
    // cancelling bundleLoad_.
    bundleLoad_.start(
        *services_.juggler,
        common::OneBundleLoad::lookupFor(services_.atlasLookup, services_.renderer, args_->assets.get()),
        utils::AssetUtil::resolveNativeResFile(chainbattle::BattleClips::BUNDLE_FILE),
        [this, chain](std::shared_ptr<engine::TimelineBundle> bundle) {
            bundle_ = std::move(bundle);
            kept_->timelineBundle = std::make_shared<common::KeptTimelineBundle>(bundle_);
            ++resourcesLoaded_;
            chain->notify();
        });
}

std::shared_ptr<common::LayeredAssets> ChainBattleContainer::parentlessLayer(const char* label) const
{
    // The layer gets no parent, since it has to outlast this screen in the record. It only borrows
    // the root's services; a root that is null or of another type gives default ones.
    const auto* root = dynamic_cast<const common::LayeredAssets*>(args_->assets.get());
    auto layer =
        std::make_shared<common::LayeredAssets>(nullptr, root ? root->services() : common::AssetServices{});
    layer->debugName = label;
    layer->setPathResolver([](const std::string& path) {
        return std::filesystem::path(utils::AssetUtil::resolveNativeResFile(path));
    });
    return layer;
}

void ChainBattleContainer::loadLayer(const std::shared_ptr<common::LayeredAssets>& layer, const Chain& chain,
                                     Keep keep)
{
    // Until it has loaded the layer is the screen's; the record holds it from then on.
    loadingAssets_ = layer;
    // The layer is captured weakly so that a callback stored in it does not own the layer that
    // stores it.
    layer->loadQueue([weak = std::weak_ptr<engine::DisplayObject>(weak_from_this()),
                      weakLayer = std::weak_ptr<common::LayeredAssets>(layer), chain,
                      keep = std::move(keep)](double progress) {
        const auto alive = weak.lock();
        const auto loaded = weakLayer.lock();
        // Progress such as 0.5 is ignored and only 1 or more completes the step. After a disposal
        // the chain stays where it is, dispose having dealt with the unfinished layer.
        if (progress < 1 || !alive || alive->disposed() || !loaded) {
            return;
        }
        auto& self = static_cast<ChainBattleContainer&>(*alive);
        // Cleared before the layer is kept: if it stayed set, dispose would dispose a layer that
        // now belongs to the record.
        self.loadingAssets_.reset();
        keep(self, loaded);
        ++self.resourcesLoaded_;
        chain->notify();
    });
}

void ChainBattleContainer::loadBackground(const Chain& chain)
{
    if (assetManager_) {
        chain->notify();
        return;
    }
    auto layer = parentlessLayer(BG_LAYER);
    // A name from the server stays under the resource folder; a refused or missing one is no picture.
    const std::filesystem::path picture =
        utils::AssetUtil::resolveOutsideName(BG_DIR + state_->bgImage + ".jpg");
    // The file is found by its full path but stored under the bare name: a bgImage of "forest" is
    // looked up as forest.jpg in BG_DIR and enqueued as "forest". With an empty name or no such
    // file the layer holds just the particles.
    if (!state_->bgImage.empty() && std::filesystem::is_regular_file(picture)) {
        layer->enqueueWithName(picture, state_->bgImage);
    }
    for (const char* particle : PARTICLES) {
        layer->enqueueWithName(std::string(particle));
    }
    loadLayer(layer, chain,
              [](ChainBattleContainer& self, const std::shared_ptr<common::LayeredAssets>& loaded) {
                  self.assetManager_ = loaded;
                  self.kept_->assetManager = loaded;
              });
}

void ChainBattleContainer::loadSounds(const Chain& chain)
{
    auto& sound = common::SoundManager::instance();
    // A kept layer still has to be registered, because each screen takes the sounds out of the
    // sound manager when it is disposed.
    if (soundAssets_) {
        sound.addAssets(soundAssets_);
        chain->notify();
        return;
    }
    auto layer = parentlessLayer(SOUND_LAYER);
    chainbattle::ChainBattleSoundUtil::enqueueAssets(*layer);
    loadLayer(layer, chain,
              [](ChainBattleContainer& self, const std::shared_ptr<common::LayeredAssets>& loaded) {
                  self.soundAssets_ = loaded;
                  self.kept_->soundAssets = loaded;
                  self.kept_->releaseSound = releaseSoundLayer;
                  common::SoundManager::instance().addAssets(loaded);
              });
}

void ChainBattleContainer::loadProjects(const Chain& chain)
{
    // Held as a member after its own load has finished, because loadEnemies builds the enemy
    // loader on its context.
    projectLoader_ =
        services_.makeLoader ? services_.makeLoader() : std::make_unique<sspjplayer::SspjLoaderManager>();
    projectLoader_->addProject(common::Projects::AVATAR_EFFECT());
    projectLoader_->addProject(common::Projects::POPUP());
    projectLoader_->start(
        [this, chain](sspjplayer::SspjLoaderManager& loader) {
            // dispose has already run and found no projects_ to release, so the loaded projects
            // are disposed here, where they would otherwise have no owner.
            if (disposed()) {
                sspjplayer::SspjLoaderManager::disposeResult(loader.result());
                return;
            }
            projects_ = std::make_shared<chainbattle::ChainBattleSspjProjectsBean>();
            for (const auto& [id, project] : loader.result()) {
                projects_->projects[id] = project;
            }
            chain->notify();
        },
        [this](sspjplayer::SspjLoaderManager& loader, const std::vector<std::string>& failures) {
            if (disposed()) {
                return;
            }
            // What did load is released with the screen.
            projects_ = std::make_shared<chainbattle::ChainBattleSspjProjectsBean>();
            for (const auto& [id, project] : loader.result()) {
                projects_->projects[id] = project;
            }
            // The map's name goes first, ahead of the loader's own messages. The throw leaves the
            // chain without its notify, so no puzzle is started on partial projects.
            std::vector<std::string> texts{"map: " + mapName_};
            texts.insert(texts.end(), failures.begin(), failures.end());
            throw common::projectLoadError(texts);
        });
}

void ChainBattleContainer::loadEnemies(const Chain& chain)
{
    enemyLoader_ = std::make_shared<chainbattle::EnemyLoaderManager>(projectLoader_->context());
    for (const auto& enemy : state_->enemyList) {
        enemyLoader_->addEnemyId(enemy->enemyId);
    }
    enemyLoader_->load(guarded([chain](ChainBattleContainer&) { chain->notify(); }));
}

void ChainBattleContainer::fillProjects(const Chain& chain)
{
    auto& avatars = common::ClothedAvatarCache::instance();
    for (const auto& member : state_->partyBean->characterList) {
        // An assist is filed under a key of its own: an assist with character id 3 goes to
        // ASSIST_KEY and leaves entry 3 to the party's own member.
        const int key = member->isAssist ? common::ClothedAvatarCache::ASSIST_KEY : member->charId;
        projects_->avatarProjects[key] = avatars.getProject(key);
    }
    for (const auto& enemy : state_->enemyList) {
        // Entries go by enemy id, so two enemies with the same id share one project.
        projects_->enemyProjects[enemy->enemyId] = enemyLoader_->getProject(enemy->enemyId);
    }
    chain->notify();
}

void ChainBattleContainer::startPuzzle()
{
    // The puzzle takes the score by reference, so one must exist before it is made. Putting it in
    // the record lets the next battle go on with the same score.
    if (!record_->score) {
        record_->score = std::make_shared<model::QuestScore>();
    }
    const auto make = services_.makePuzzle ? services_.makePuzzle : chainBattle(services_.scene);
    puzzle_ = make({bundle_, assetManager_, projects_, state_, record_->score,
                    guarded([](ChainBattleContainer& self) { self.onWin(); }),
                    guarded([](ChainBattleContainer& self) { self.onLose(); })});
    // The view joins the display list before start is called, and the loading layer is taken away
    // last, so it covers both. A maker may leave the view or the start empty.
    if (puzzle_.view) {
        addChild(puzzle_.view);
    }
    if (puzzle_.start) {
        puzzle_.start();
    }
    hideLoading();
}

void ChainBattleContainer::hideLoading()
{
    // Both startPuzzle and dispose come here; clearing the flag as it is read ends the loading
    // layer once for the one start in showLoading.
    if (std::exchange(loadingShown_, false)) {
        loading::LoadingLayer::end();
    }
}

void ChainBattleContainer::endBattle()
{
    // Set first, so a second report of the result, whether a win or a loss, is ignored.
    ended_ = true;
    // The puzzle's scene is still running the call that ended the battle: it is released after.
    if (auto view = std::exchange(puzzle_, {}).view) {
        removeChild(*view, false);
        if (services_.juggler) {
            // The captured pointer is what keeps the view alive until the juggler makes the call.
            services_.juggler->delayCall([view] { view->dispose(); }, 0);
        } else {
            view->dispose();
        }
    }
    record_->hp = state_->partyBean->hp;
    record_->battleScore = state_->battleScore;
}

void ChainBattleContainer::onWin()
{
    if (ended_) {
        return;
    }
    endBattle();
    // The next buildState reads this back. After a loss the param keeps the points it had before
    // the battle.
    kept_->skillPoint = state_->skillPoint;
    handOn(CLOSE);
}

void ChainBattleContainer::onLose()
{
    if (ended_) {
        return;
    }
    endBattle();
    handOn(LOSE);
}

void ChainBattleContainer::handOn(const char* event)
{
    // Set before the event goes out, so that a listener changing screens finds the record already
    // there. Dispatching comes last because a listener may dispose this screen, which resets
    // record_.
    args_->nextScreenParameter = record_;
    dispatchEventWith(event);
}

void ChainBattleContainer::dispose()
{
    if (disposed()) {
        return;
    }
    // Left while loading: the loading layer goes with the screen.
    hideLoading();
    bundleLoad_.cancel();
    bundle_.reset();
    if (const auto unfinished = std::exchange(loadingAssets_, nullptr)) {
        unfinished->dispose();
    }
    // The sounds leave the manager but are not disposed, since the record still holds the layer
    // for the next battle.
    if (soundAssets_) {
        common::SoundManager::instance().removeAssets(*soundAssets_);
    }
    // Only the projects this screen loaded are disposed. The avatar projects came from the shared
    // cache and are left to it.
    if (projects_) {
        sspjplayer::SspjLoaderManager::disposeResult(projects_->projects);
    }
    // Disposed ahead of the project loader, on whose context it was built.
    if (enemyLoader_) {
        enemyLoader_->dispose();
    }
    projectLoader_.reset();
    chain_.reset();
    puzzle_ = {};
    // The record's resources are the record's: a screen kept after its end holds none of them.
    assetManager_.reset();
    soundAssets_.reset();
    kept_.reset();
    record_.reset();
    engine::Component::dispose();
}

} // namespace vesk
