/*
 * Builds the puzzle's scene, layers and physics space when it first reaches the stage, then drives
 * the board from the frame event. A frame that is due a step runs the timer, spawns at most one
 * sphere, steps the physics and copies body positions to the views. Spheres enter through
 * addSphere() and leave through removeSphere(), which keep the sphere lists and the physics space
 * in agreement. Events from the scene drive the turn cycle and the win and lose callbacks.
 * Disposal cancels pending work first and lets the physics space go only after the spheres.
 */
#include "vesk/chainbattle/ChainBattle.hpp"

#include "vesk/chainbattle/AttackGauge.hpp"
#include "vesk/chainbattle/ChainBattleHeader.hpp"
#include "vesk/chainbattle/ChainBattleTimer.hpp"
#include "vesk/chainbattle/ChainBattleTreasureBox.hpp"
#include "vesk/chainbattle/FeverEffect.hpp"
#include "vesk/chainbattle/NormalSphere.hpp"
#include "vesk/chainbattle/SpecialSphere.hpp"
#include "vesk/chainbattle/TouchCanvas.hpp"
#include "vesk/chainbattle/TouchStart.hpp"
#include "vesk/chainbattle/bean/ChainBattleBean.hpp"
#include "vesk/chainbattle/bean/ChainBattleSspjProjectsBean.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/enum/SpecialSphereType.hpp"
#include "vesk/chainbattle/util/BattleClips.hpp"
#include "vesk/chainbattle/util/ChainBattleSoundUtil.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/rules/BattleRules.hpp"
#include "vesk/model/data/QuestScore.hpp"
#include "vesk/utils/IAssetManager.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/ColorMatrixFilter.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/physics/PhysicsSpace.hpp"
#include "engine/timeline/MovieClip.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace vesk::chainbattle {
namespace {

// Thickness of the walls, which lie wholly outside the board.
constexpr float WALL = 200;
// Drawn per enabled sphere and step: 30 spheres at 30 steps a second get about 0.9 kicks a second
// between them.
constexpr double KICK_CHANCE = 0.001;
constexpr double KICK_SPEED = 50;
constexpr engine::Point SPAWN_VELOCITY{0, 200};
// Spawned spheres enter over the top of the board; lost ones are put back a little further in.
constexpr float SPAWN_X = 50, SPAWN_W = 540;
constexpr float PUT_BACK_X = 100, PUT_BACK_W = 440;
constexpr float TOP_Y = 50, TOP_H = 50;
// Clock time within a billionth of a second of a step counts as a step.
constexpr double STEP_TOLERANCE = 1e-9;

std::shared_ptr<engine::DisplayObjectContainer> layerAt(const char* name, float x, float y, bool touchable)
{
    auto layer = std::make_shared<engine::DisplayObjectContainer>();
    layer->setName(name);
    layer->setPosition(x, y);
    layer->setTouchable(touchable);
    return layer;
}

// A point exactly on an edge still counts as on the board.
bool offBoard(engine::Point p)
{
    return p.x < 0 || p.x > ChainBattle::STAGE_W || p.y < 0 || p.y > ChainBattle::CANVAS_H;
}

// A party record holding only the four ratios, for the share draw.
std::shared_ptr<data::CmddChainBattleParty> ratiosOf(const ChainBattlePartyBean& party)
{
    auto record = std::make_shared<data::CmddChainBattleParty>();
    record->timeSphereRatio = party.timeSphereRatio;
    record->feverSphereRatio = party.feverSphereRatio;
    record->healSphereRatio = party.healSphereRatio;
    record->changeSphereRatio = party.changeSphereRatio;
    return record;
}

// The seed is fixed, so each puzzle's sparks follow the same sequence. The engine is held by
// shared pointer because a std::function may be copied: the copies then advance one sequence
// instead of each repeating it.
utils::GameUtil::RandomSource sparkSource()
{
    return [engine = std::make_shared<std::minstd_rand>(1)] {
        return std::uniform_real_distribution<double>(0, 1)(*engine);
    };
}

} // namespace

ChainBattle::ChainBattle(Bundle bundle, std::shared_ptr<utils::IAssetManager> assetManager,
                         std::shared_ptr<ChainBattleSspjProjectsBean> projects,
                         std::shared_ptr<ChainBattleBean> battle, model::QuestScore& questScore,
                         std::function<void()> win, std::function<void()> lose,
                         AvatarBattleScreen::Services services, BattleSceneFactory sceneFactory)
    : bundle_(std::move(bundle)), assetManager_(std::move(assetManager)), projects_(std::move(projects)),
      battle_(std::move(battle)), questScore_(questScore), win_(std::move(win)), lose_(std::move(lose)),
      services_(std::move(services)), sceneFactory_(std::move(sceneFactory)), sparkRandom_(sparkSource())
{
    // This must come before the schedule group is made, which dereferences the scheduler.
    if (!services_.players.juggler) {
        throw engine::Error("ChainBattle needs a scheduler");
    }
    if (!battle_ || !battle_->partyBean) {
        throw engine::Error("ChainBattle needs a battle with a party");
    }
    // random() calls the source without a test, so an empty one is replaced here.
    if (!services_.random) {
        services_.random = &utils::GameUtil::random;
    }
    if (!sceneFactory_) {
        sceneFactory_ = &makeAvatarBattleScene;
    }
    schedule_.emplace(*services_.players.juggler);
    addedToStage_ = addEventListener(ADDED_TO_STAGE, [this](engine::Event&) { initialize(); });
}

ChainBattle::~ChainBattle()
{
    // A call from the destructor runs this class's own dispose(), and its guard makes it harmless
    // if the puzzle was disposed earlier.
    dispose();
}

void ChainBattle::initialize()
{
    // Set-up happens once; putting the puzzle on the stage again, or after disposal, changes
    // nothing.
    if (initialized_ || disposed()) {
        return;
    }
    initialized_ = true;
    addedToStage_.reset();
    ChainBattleSoundUtil::playNormalBGM();
    // The gauge has to exist before initScene(), which passes it to the scene; initLayers() later
    // shows the same object in the footer.
    _attackGauge = AttackGauge::create(bundle_);
    _attackGauge->setMaxHp(0);
    _attackGauge->setHp(0);
    _attackGauge->setAttackPoint(0);
    initScene();
    stop();
    initLayers();
    _battleTime = data::battleSeconds(battle_->partyBean->limitTime);
    ratios_ = ratiosOf(*battle_->partyBean);
    // Spheres are built against this space, so it must be there before the first one is made.
    initSpace();
    initBG();
    initHeader();
    listeners_.add(addEventListener(ENTER_FRAME, [this](engine::Event&) { onEnterFrame(); }));
    listeners_.add(addEventListener(engine::TouchEvent::TOUCH, [this](engine::Event& event) {
        onTouch(static_cast<const engine::TouchEvent&>(event));
    }));
}

void ChainBattle::initScene()
{
    // Without an asset manager the scene gets a null background.
    const auto background = assetManager_ ? assetManager_->getTexture(battle_->bgImage) : nullptr;
    _avatarBattleScreen =
        sceneFactory_({assetManager_, bundle_, projects_, background, battle_, _attackGauge, services_});
    // Listening starts before the view joins the display list, so nothing it dispatches while
    // being added is missed.
    listenToScene();
    addChild(_avatarBattleScreen->view());
}

void ChainBattle::listenToScene()
{
    auto& view = *_avatarBattleScreen->view();
    const auto on = [&](const char* type, void (ChainBattle::*reaction)()) {
        listeners_.add(view.addEventListener(type, [this, reaction](engine::Event&) {
            // A reaction may drop the last outside reference to the puzzle; this one keeps it
            // alive until the reaction returns. It requires the puzzle to be owned by a
            // shared_ptr.
            const auto keep = shared_from_this();
            (this->*reaction)();
        }));
    };
    on(AvatarBattleScreen::CHAIN_BATTLE_RESULT_END, &ChainBattle::turnStart);
    on(AvatarBattleScreen::CHAIN_BATTLE_HP_UPDATE, &ChainBattle::hpUpdate);
    on(AvatarBattleScreen::CHAIN_BATTLE_TREASURE_UPDATE, &ChainBattle::treasureBoxUpdate);
    const auto finish = [&](const char* type, const std::function<void()>& callback) {
        // The callback is captured by value, so the listener does not depend on the reference
        // passed in.
        listeners_.add(view.addEventListener(type, [this, callback](engine::Event&) {
            const auto keep = shared_from_this();
            if (callback) {
                callback();
            }
        }));
    };
    finish(AvatarBattleScreen::CHAIN_BATTLE_WIN, win_);
    finish(AvatarBattleScreen::CHAIN_BATTLE_LOSE, lose_);
}

void ChainBattle::initLayers()
{
    _BGLayer = layerAt("BGLayer", 0, 0, false);
    _feverBackLayer = layerAt("feverBackLayer", STAGE_W / 2, STAGE_H / 2, false);
    // The chain, sphere and effect layers share this offset, so one board point means the same
    // place in all three. The board ends at 100 + 908 = 1008, just where the footer layer starts
    // (1136 - 128).
    _chainLayer = layerAt("chainLayer", 0, HEADER_H, true);
    _sphereLayer = layerAt("sphereLayer", 0, HEADER_H, true);
    _headerLayer = layerAt("headerLayer", 0, 0, true);
    _footerLayer = layerAt("footerLayer", 0, STAGE_H - FOOTER_H, true);
    _effectLayer = layerAt("effectLayer", 0, HEADER_H, true);
    _feverFrontLayer = layerAt("feverFrontLayer", STAGE_W / 2, STAGE_H / 2, false);
    // The order of this list is the stacking order, from the background at the back to the fever
    // front layer on top.
    for (const auto& layer : {_BGLayer, _feverBackLayer, _chainLayer, _sphereLayer, _headerLayer,
                              _footerLayer, _effectLayer, _feverFrontLayer}) {
        addChild(layer);
    }
    _colorMatrixFilter = std::make_shared<engine::ColorMatrixFilter>();
    _footerLayer->addChild(_attackGauge);
    _touchCanvas = TouchCanvas::create(bundle_);
    _chainLayer->addChild(_touchCanvas);
}

void ChainBattle::initSpace()
{
    _physicalSpace = std::make_unique<engine::PhysicsSpace>();
    // Each box is x, y, width, height. The floor, for example, starts at y 908 and is 1040 wide,
    // reaching 200 past the board on both sides so that the corners are closed.
    const std::array<engine::PhysicsBox, 4> walls{{
        {-WALL, -WALL, STAGE_W + 2 * WALL, WALL},
        {-WALL, CANVAS_H, STAGE_W + 2 * WALL, WALL},
        {-WALL, -WALL, WALL, CANVAS_H + 2 * WALL},
        {STAGE_W, -WALL, WALL, CANVAS_H + 2 * WALL},
    }};
    _physicalSpace->createStaticBody(walls);
}

void ChainBattle::play()
{
    // Only a stopped board resets its clock: time spent stopped is not owed as steps, and a
    // repeated play() does not delay the next step.
    if (!_isPlay) {
        lastStep_ = schedule_->juggler().elapsedTime();
    }
    _isPlay = true;
}

void ChainBattle::stop()
{
    _isPlay = false;
}

void ChainBattle::onEnterFrame()
{
    if (!_isPlay) {
        return;
    }
    // The board's clock is the puzzle's share of the scheduler, which the frame loop advances
    // before the frame reaches the display list. One step at most per frame: a slow frame loses
    // the rest of its time.
    const double now = schedule_->juggler().elapsedTime();
    // The tolerance lets two frames of 1/60 s make a step even when rounding leaves their sum a
    // hair short of 1/30.
    if (now - lastStep_ + STEP_TOLERANCE < ELAPSED_TIME) {
        return;
    }
    // Moving on by one step, not to the present, keeps the remainder: a step taken at 0.04 s
    // leaves the clock at 0.0333, so the next is due at 0.0667. If a whole step or more is still
    // owed, as at 0.1 s, the clock jumps to the present and the surplus is dropped.
    lastStep_ += ELAPSED_TIME;
    if (now - lastStep_ + STEP_TOLERANCE >= ELAPSED_TIME) {
        lastStep_ = now;
    }
    stepBoard();
}

void ChainBattle::stepBoard()
{
    // The timer calls back into the puzzle, which could release it in the middle of the step.
    const auto keep = shared_from_this();
    // The timer runs before the chaining test below, so time keeps passing while the player draws
    // a chain.
    if (_isTouchStart) {
        _chainBattleTimer->step(ELAPSED_TIME);
    }
    // While a chain is drawn the board stands still. The other two conditions are tested again
    // because the timer's step may have stopped or disposed the puzzle.
    if (_isChaining || !_isPlay || disposed()) {
        return;
    }
    // One sphere a step fills an empty board in 30 steps, about a second.
    if (_sphere_list.size() < MAX_SPHERE && !spawnsHeld_) {
        generateSphere();
    }
    if (!physicsFrozen_) {
        _physicalSpace->step();
    }
    moveSpheres();
}

void ChainBattle::moveSpheres()
{
    auto& space = *_physicalSpace;
    for (const auto& sphere : _sphere_list) {
        // A disabled sphere gets no kick, no put-back and no view update, so its view stays where
        // it was.
        if (!sphere->enabled()) {
            continue;
        }
        const auto body = sphere->physicalBody();
        // The frozen test comes first, so a frozen board uses up no random numbers here. A kick
        // replaces the velocity rather than adding to it.
        if (!physicsFrozen_ && random() < KICK_CHANCE) {
            const double angle = random() * 2 * std::numbers::pi;
            space.setVelocity(body, {static_cast<float>(KICK_SPEED * std::cos(angle)),
                                     static_cast<float>(KICK_SPEED * std::sin(angle))});
        }
        // Only the position changes; the sphere keeps its velocity. This comes before update(), so
        // the view never shows the lost position.
        if (!physicsFrozen_ && offBoard(space.position(body))) {
            const auto x = static_cast<float>(PUT_BACK_X + random() * PUT_BACK_W);
            const auto y = static_cast<float>(TOP_Y + random() * TOP_H);
            space.setPosition(body, {x, y});
        }
        sphere->update();
    }
}

// The draws come in a fixed order: special kind, x, y, or else colour, x, y. Each has its own
// statement because the order of evaluation of function arguments is unspecified. During fever, or
// with a special sphere already on the board, the kind is not drawn at all.
void ChainBattle::generateSphere()
{
    if (!_isFever && _special_sphere_list.size() < MAX_SPECIAL_SPHERE) {
        // Null means that no special sphere came up, and the step falls through to a coloured one.
        if (const SpecialSphereType* kind = generateSpecialSphereType()) {
            const auto x = static_cast<float>(SPAWN_X + random() * SPAWN_W);
            const auto y = static_cast<float>(TOP_Y + random() * TOP_H);
            addSphere(makeSpecial(*kind), {x, y}, SPAWN_VELOCITY);
            return;
        }
    }
    const ColorSphereType& colour = drawColour();
    const auto x = static_cast<float>(SPAWN_X + random() * SPAWN_W);
    const auto y = static_cast<float>(TOP_Y + random() * TOP_H);
    addSphere(makeNormal(colour), {x, y}, SPAWN_VELOCITY);
}

const SpecialSphereType* ChainBattle::generateSpecialSphereType()
{
    return SpecialSphereType::of(data::specialSphereKind(random(), *ratios_));
}

const ColorSphereType& ChainBattle::drawColour()
{
    // A draw of 0 gives id 1. The clamp covers a source that returns exactly 1, which would
    // otherwise give an id one past the last type.
    const int id = std::clamp(static_cast<int>(random() * ColorSphereType::NUM_TYPES) + 1, 1,
                              ColorSphereType::NUM_TYPES);
    return *ColorSphereType::fromId(id);
}

std::shared_ptr<NormalSphere> ChainBattle::makeNormal(const ColorSphereType& colour)
{
    return std::make_shared<NormalSphere>(bundle_, colour, *_physicalSpace);
}

std::shared_ptr<SpecialSphere> ChainBattle::makeSpecial(const SpecialSphereType& kind)
{
    return std::make_shared<SpecialSphere>(bundle_, kind, *_physicalSpace);
}

// The body gets its place and velocity before it joins the space, and the view is updated before
// it is shown, so neither appears at a stale position. A special sphere goes into both lists, and
// so counts towards both limits.
void ChainBattle::addSphere(const SpherePtr& sphere, engine::Point at, engine::Point velocity)
{
    const auto body = sphere->physicalBody();
    _physicalSpace->setPosition(body, at);
    _physicalSpace->setVelocity(body, velocity);
    _physicalSpace->add(body);
    sphere->update();
    _sphereLayer->addChild(std::dynamic_pointer_cast<engine::DisplayObject>(sphere));
    enter(sphere);
    _sphere_list.push_back(sphere);
    if (std::dynamic_pointer_cast<SpecialSphere>(sphere)) {
        _special_sphere_list.push_back(sphere);
    }
}

void ChainBattle::enter(const SpherePtr& sphere)
{
    const auto normal = std::dynamic_pointer_cast<NormalSphere>(sphere);
    // Only coloured spheres have a fever entrance; special ones use the normal one even in fever.
    if (normal && _isFever) {
        normal->inFeverEffect();
    } else {
        sphere->inEffect();
    }
}

void ChainBattle::removeSphere(const SpherePtr& sphere)
{
    const auto at = std::find(_sphere_list.begin(), _sphere_list.end(), sphere);
    // Returning here makes a second removal harmless: the body is destroyed only once.
    if (at == _sphere_list.end()) {
        return;
    }
    _sphere_list.erase(at);
    std::erase(_special_sphere_list, sphere);
    _physicalSpace->destroyBody(sphere->physicalBody());
}

// The result holds its own references, so a caller can remove spheres from the board while walking
// through it.
std::vector<std::shared_ptr<NormalSphere>> ChainBattle::enabledNormals() const
{
    std::vector<std::shared_ptr<NormalSphere>> normals;
    for (const auto& sphere : _sphere_list) {
        auto normal = std::dynamic_pointer_cast<NormalSphere>(sphere);
        if (normal && normal->enabled()) {
            normals.push_back(std::move(normal));
        }
    }
    return normals;
}

// The set-up must have run, since the spheres need the space and the sphere layer. MAX_SPHERE is
// not checked here.
void ChainBattle::placeSpheres(const std::vector<Placement>& spheres, bool keepSpawning)
{
    physicsFrozen_ = true;
    spawnsHeld_ = !keepSpawning;
    for (const auto& placement : spheres) {
        SpherePtr sphere;
        // A special kind wins over a colour, and a placement with neither becomes a red sphere.
        if (placement.special) {
            sphere = makeSpecial(*placement.special);
        } else {
            sphere = makeNormal(placement.colour ? *placement.colour : ColorSphereType::Red);
        }
        addSphere(sphere, placement.at, {});
    }
}

double ChainBattle::random()
{
    return services_.random();
}

void ChainBattle::after(double seconds, std::function<void()> then)
{
    // After disposal the call is dropped, so nothing new joins a group that has already been
    // cancelled.
    if (disposed()) {
        return;
    }
    schedule_->delayCall(std::move(then), seconds);
}

void ChainBattle::dispose()
{
    if (disposed()) {
        return;
    }
    // Delayed calls and listeners go first, so none can reach a half-released puzzle.
    schedule_->cancelAll();
    listeners_.clear();
    addedToStage_.reset();
    _isPlay = false;
    // The spheres let go of the space before it goes.
    if (_sphereLayer) {
        _sphereLayer->removeChildren(true);
    }
    // These lists hold strong references, so they too must be emptied before the space is released
    // below.
    _sphere_list.clear();
    _special_sphere_list.clear();
    _chain_sphere_list.clear();
    _feverEffect.reset();
    DisplayObjectContainer::dispose();
    _physicalSpace.reset();
    _avatarBattleScreen.reset();
    _touchStart.reset();
    blinkTween_.reset();
    fadeTween_.reset();
}

} // namespace vesk::chainbattle
