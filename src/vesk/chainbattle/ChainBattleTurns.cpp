// The puzzle's turn cycle: the start of the battle, the fades of each turn, the reactions to the
// timer and the scene, fever mode, the special spheres, the header and the treasure box.

#include "vesk/chainbattle/ChainBattle.hpp"

#include "vesk/chainbattle/AttackGauge.hpp"
#include "vesk/chainbattle/ChainBattleHeader.hpp"
#include "vesk/chainbattle/ChainBattleTimer.hpp"
#include "vesk/chainbattle/ChainBattleTreasureBox.hpp"
#include "vesk/chainbattle/FeverEffect.hpp"
#include "vesk/chainbattle/HealNumber.hpp"
#include "vesk/chainbattle/NormalSphere.hpp"
#include "vesk/chainbattle/SpecialSphere.hpp"
#include "vesk/chainbattle/TouchStart.hpp"
#include "vesk/chainbattle/bean/ChainBattleBean.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/enum/SpecialSphereType.hpp"
#include "vesk/chainbattle/util/BattleClips.hpp"
#include "vesk/chainbattle/util/ChainBattleSoundUtil.hpp"
#include "vesk/model/data/QuestScore.hpp"

#include "engine/display/ColorMatrixFilter.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Transitions.hpp"
#include "engine/display/Tween.hpp"
#include "engine/timeline/MovieClip.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include <limits>

namespace vesk::chainbattle {
namespace {

constexpr double FADE_SECONDS = 2;
constexpr double HP_SECONDS = 1;
constexpr double TREASURE_SECONDS = 1;
constexpr double HEAL_SE_DELAY = 0.1;
constexpr double SPECIAL_SECONDS = 3;
constexpr double BLINK_SECONDS = 0.5;
constexpr double BLINK_FROM = 32;
constexpr double BLINK_TO = 128;
// The red offset: the fifth entry of the matrix's first row.
constexpr std::size_t RED_OFFSET = 4;
constexpr int LAST_COUNT_MAX = 5;
constexpr float TREASURE_Y = 50;

enum Se { TAP = 14, HEAL = 15, FEVER = 26, TIME = 27, CHANGE = 28 };

// Adds without leaving the 32-bit range.
std::int32_t saturatingAdd(std::int32_t total, std::int64_t value)
{
    // The sum is taken in 64 bits: 2147483640 plus 100 gives 2147483740, which the clamp brings
    // down to 2147483647 instead of letting it wrap to a negative total.
    const std::int64_t sum = static_cast<std::int64_t>(total) + value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

engine::ColorMatrixFilter::Values identityMatrix()
{
    engine::ColorMatrixFilter::Values matrix{};
    for (std::size_t row = 0; row < 4; ++row) {
        // Each of the four rows has five entries, so the ones land at 0, 6, 12 and 18; the fifth
        // entry of a row, its offset, stays 0.
        matrix[row * 5 + row] = 1;
    }
    return matrix;
}

} // namespace

void ChainBattle::initBG()
{
    _bg = bundle_->createImage(BattleClips::TIMELINE, "BgPuzzleTex");
    _BGLayer->addChild(_bg);
    // The layer stays transparent until sphereFadeIn raises it.
    _BGLayer->setAlpha(0);
    _lastCount = BattleClips::create(*bundle_, "LastCount");
    _lastCount->setPosition(STAGE_W / 2, STAGE_H / 2);
    _BGLayer->addChild(_lastCount);
    // 0 lies outside 1 to 5 and so selects the "none" frame.
    setLastCount(0);
}

void ChainBattle::initHeader()
{
    const auto& party = *battle_->partyBean;
    _chainBattleHeader = ChainBattleHeader::create(bundle_);
    _chainBattleHeader->setMaxHP(party.maxHp, party.hp);
    _headerLayer->addChild(_chainBattleHeader);
    // create already runs the blinkStop callback, so bgBlinkStop is called here before
    // _chainBattleTimer is assigned; if _bg is set by then, _colorMatrixFilter must be too.
    _chainBattleTimer = ChainBattleTimer::create(
        bundle_, *schedule_,
        {[this] { bgBlinkStart(); }, [this] { bgBlinkStop(); }, [this](std::int32_t v) { setLastCount(v); }});
    _chainBattleTimer->setAlpha(0);
    _chainBattleTimer->setTime(_battleTime);
    listenToTimer();
    _headerLayer->addChild(_chainBattleTimer);
    _chainBattleTreasureBox = ChainBattleTreasureBox::create(bundle_);
    _chainBattleTreasureBox->setY(TREASURE_Y);
    _headerLayer->addChild(_chainBattleTreasureBox);
    // The box starts at zeros and counts up to the totals that questScore_ already holds.
    treasureBoxInit();
}

void ChainBattle::listenToTimer()
{
    const auto on = [this](const char* type, void (ChainBattle::*reaction)()) {
        listeners_.add(_chainBattleTimer->addEventListener(type, [this, reaction](engine::Event&) {
            // The reaction may lead to the release of the puzzle, so a reference is held until it
            // returns; the listener itself captures only the raw pointer and so does not keep the
            // puzzle alive.
            const auto keep = shared_from_this();
            (this->*reaction)();
        }));
    };
    on(ChainBattleTimer::FeverStart, &ChainBattle::onFeverStart);
    on(ChainBattleTimer::FeverEnd, &ChainBattle::onFeverEnd);
    on(ChainBattleTimer::TimeOver, &ChainBattle::turnEnd);
}

void ChainBattle::treasureBoxInit()
{
    tweenTreasureBox(TREASURE_SECONDS);
}

// One tween moves all five counters through their getters and setters towards the totals in
// questScore_, so the totals must be updated before this call, as treasureBoxUpdate does.
void ChainBattle::tweenTreasureBox(double seconds)
{
    const auto& box = _chainBattleTreasureBox;
    auto& tween = *schedule_->tween(seconds);
    tween
        .animate(box, &ChainBattleTreasureBox::gold, &ChainBattleTreasureBox::setGold, questScore_.goldsCount)
        .animate(box, &ChainBattleTreasureBox::cBox, &ChainBattleTreasureBox::setCBox,
                 questScore_.treasureBoxCommonCount)
        .animate(box, &ChainBattleTreasureBox::rBox, &ChainBattleTreasureBox::setRBox,
                 questScore_.treasureBoxRCount)
        .animate(box, &ChainBattleTreasureBox::hrBox, &ChainBattleTreasureBox::setHrBox,
                 questScore_.treasureBoxHRCount)
        .animate(box, &ChainBattleTreasureBox::srBox, &ChainBattleTreasureBox::setSrBox,
                 questScore_.treasureBoxSRCount);
}

void ChainBattle::start()
{
    initialize();
    // The puzzle can be disposed by the time initialize returns; nothing may be hooked up or
    // started then.
    if (disposed()) {
        return;
    }
    // The listener is added before the screen starts, so an event sent during start is not missed.
    listeners_.add(_avatarBattleScreen->view()->addEventListener(AvatarBattleScreen::CHAIN_BATTLE_START,
                                                                 [this](engine::Event&) {
                                                                     const auto keep = shared_from_this();
                                                                     turnStart();
                                                                 }));
    _avatarBattleScreen->start();
}

// Closes the loop of the turns: the screen's event leads here, the fade to turnBegins, the timer's
// TimeOver to turnEnd, and turnEnd lets the screen play again until its next event.
void ChainBattle::turnStart()
{
    if (disposed()) {
        return;
    }
    _avatarBattleScreen->stop();
    // A tween still running on the gauge would overwrite the values set below.
    schedule_->juggler().removeTweens(_attackGauge.get());
    // Without a current enemy the gauge keeps its hp and only its attack points are cleared. With
    // one, the points are cleared on both the bean and the gauge so that the two agree.
    if (const auto enemy = battle_->getCurrentEnemyBean()) {
        enemy->attackPoint = 0;
        _attackGauge->setMaxHp(enemy->maxHp);
        _attackGauge->setHp(enemy->hp);
    }
    _attackGauge->setAttackPoint(0);
    sphereFadeIn();
}

void ChainBattle::sphereFadeIn()
{
    _sphereLayer->setY(-CANVAS_H);
    _sphereLayer->setAlpha(0);
    _chainBattleTimer->setAlpha(0);
    _BGLayer->setAlpha(0);
    _chainBattleTreasureBox->setAlpha(1);
    // The spheres come down from -CANVAS_H to HEADER_H while the timer and background appear and
    // the treasure box vanishes. The turn begins only when the fade is complete.
    fadeBoard({1, 0, 1, HEADER_H, 1}, [this] { turnBegins(); });
}

void ChainBattle::fadeBoard(const FadeEnds& ends, std::function<void()> then)
{
    // Two fades at once would write the same alphas and the same y, so the former one is taken out
    // first.
    if (fadeTween_) {
        schedule_->remove(fadeTween_.get());
    }
    fadeTween_ = schedule_->tween(FADE_SECONDS, engine::Transitions::EASE_OUT);
    const auto alphaOf = [this](const std::shared_ptr<engine::DisplayObject>& object, double alpha) {
        fadeTween_->animate(object, &engine::DisplayObject::alpha, &engine::DisplayObject::setAlpha, alpha);
    };
    alphaOf(_chainBattleTimer, ends.timer);
    alphaOf(_chainBattleTreasureBox, ends.treasureBox);
    alphaOf(_BGLayer, ends.background);
    alphaOf(_sphereLayer, ends.sphereAlpha);
    const std::shared_ptr<engine::DisplayObject> spheres = _sphereLayer;
    fadeTween_->animate(spheres, &engine::DisplayObject::y, &engine::DisplayObject::setY, ends.sphereY)
        .onComplete(std::move(then));
}

void ChainBattle::turnBegins()
{
    _avatarBattleScreen->view()->setVisible(false);
    _isTouchStart = false;
    _BGLayer->setTouchable(true);
    // The base time is filled only now, after the fade, so the fade costs the player nothing;
    // setTime leaves any fever or bonus seconds in place.
    _chainBattleTimer->setTime(_battleTime);
    // Still set if the last turn passed without a touch, since firstTouch is what otherwise lets
    // go of it.
    if (_touchStart) {
        _touchStart->removeFromParent(true);
    }
    _touchStart = TouchStart::create(bundle_);
    addEffect(_touchStart, BOARD_CENTRE);
    _touchStart->inEffect();
    play();
}

void ChainBattle::firstTouch()
{
    _isTouchStart = true;
    if (_touchStart) {
        _touchStart->outEffect();
        // Only this reference is dropped, so the next turnBegins does not remove the object a
        // second time.
        _touchStart.reset();
    }
}

// Reaction to the timer's TimeOver. The board is stopped and the open chain closed before the
// combo counter is reset and the avatar screen, hidden by turnBegins, takes over.
void ChainBattle::turnEnd()
{
    if (disposed()) {
        return;
    }
    stop();
    chainEnd();
    _comboCounter.reset();
    // The heal amount is cleared only after the bar has reached the party's hp, so it stays in the
    // header while the bar moves.
    tweenHeaderHp([this] { _chainBattleHeader->setHeal(0); });
    _avatarBattleScreen->view()->setVisible(true);
    _avatarBattleScreen->play();
    sphereFadeOut();
}

void ChainBattle::sphereFadeOut()
{
    // The start values are those a finished sphereFadeIn leaves, so the fade out looks the same
    // even if the former fade was cut short.
    _sphereLayer->setY(HEADER_H);
    _sphereLayer->setAlpha(1);
    _BGLayer->setAlpha(1);
    _chainBattleTreasureBox->setAlpha(0);
    // The layer stays touchable until the fade has ended; turnBegins turns touch on again.
    fadeBoard({0, 1, 0, STAGE_H, 0}, [this] { _BGLayer->setTouchable(false); });
}

void ChainBattle::tweenHeaderHp(std::function<void()> then)
{
    auto& tween = *schedule_->tween(HP_SECONDS, engine::Transitions::EASE_OUT);
    tween.animate(_chainBattleHeader, &ChainBattleHeader::hp, &ChainBattleHeader::setHp,
                  battle_->partyBean->hp);
    // hpUpdate passes an empty function, for which no completion callback is set.
    if (then) {
        tween.onComplete(std::move(then));
    }
}

void ChainBattle::hpUpdate()
{
    tweenHeaderHp({});
}

void ChainBattle::treasureBoxUpdate()
{
    const auto enemy = battle_->getCurrentEnemyBean();
    if (!enemy) {
        return;
    }
    // The defeat counts even when the enemy has no drop list.
    battle_->battleScore->countDefeat(enemy->enemyId);
    if (enemy->dropList) {
        for (const auto& drop : *enemy->dropList) {
            // Stays null for a drop of any other type, which then changes no total.
            std::int32_t* total = nullptr;
            switch (drop->type) {
            case ChainBattleDropBean::CBOX:
                total = &questScore_.treasureBoxCommonCount;
                break;
            case ChainBattleDropBean::RBOX:
                total = &questScore_.treasureBoxRCount;
                break;
            case ChainBattleDropBean::HRBOX:
                total = &questScore_.treasureBoxHRCount;
                break;
            case ChainBattleDropBean::SRBOX:
                total = &questScore_.treasureBoxSRCount;
                break;
            case ChainBattleDropBean::GOLD:
                total = &questScore_.goldsCount;
                break;
            default:
                break;
            }
            if (total) {
                *total = saturatingAdd(*total, drop->value);
            }
        }
    }
    tweenTreasureBox(TREASURE_SECONDS);
}

void ChainBattle::onFeverStart()
{
    stop();
    // A fever can start while the effect of the last one is still held; that one is stopped before
    // the assignment destroys it.
    if (_feverEffect) {
        _feverEffect->stop();
    }
    _feverEffect = std::make_unique<FeverEffect>(*bundle_, *_feverBackLayer, *_feverFrontLayer);
    _feverEffect->start([this] {
        // The board goes on from the puzzle's own scheduler, so a disposed puzzle never does.
        after(0, [this] {
            feverStart();
            play();
        });
    });
}

// When one step both empties the fever and ends the turn, TimeOver goes out before FeverEnd, so
// this may run after turnEnd and must not rely on a turn in progress.
void ChainBattle::onFeverEnd()
{
    if (_feverEffect) {
        _feverEffect->stop();
    }
    feverEnd();
}

void ChainBattle::feverStart()
{
    _isFever = true;
    // The fever chain count starts from zero here, also when a new fever begins during an old one.
    _feverChainCounter.reset();
    for (const auto& sphere : enabledNormals()) {
        sphere->feverEffect();
    }
}

void ChainBattle::feverEnd()
{
    // Undoes feverStart on the spheres enabled now, which need not be the ones it changed.
    for (const auto& sphere : enabledNormals()) {
        sphere->normalEffect();
    }
    _feverChainCounter.reset();
    _isFever = false;
}

// The sphere is removed last, because tapHealSphere still reads its position. Any kind other than
// Change, Fever and Heal is handled as a time sphere.
void ChainBattle::tapSpecialSphere(const std::shared_ptr<SpecialSphere>& sphere)
{
    sphere->tapEffect();
    ChainBattleSoundUtil::playSE(TAP);
    const SpecialSphereType& kind = sphere->type();
    if (kind == SpecialSphereType::Change) {
        tapChangeSphere();
    } else if (kind == SpecialSphereType::Fever) {
        tapFeverSphere();
    } else if (kind == SpecialSphereType::Heal) {
        tapHealSphere(sphere);
    } else {
        tapTimeSphere();
    }
    removeSphere(sphere);
}

void ChainBattle::tapChangeSphere()
{
    ChainBattleSoundUtil::playSE(CHANGE);
    // The colour is drawn once, outside the loop, so all enabled normal spheres end up with the
    // same one.
    const ColorSphereType& colour = drawColour();
    for (const auto& sphere : enabledNormals()) {
        sphere->setType(colour);
    }
}

void ChainBattle::tapFeverSphere()
{
    ChainBattleSoundUtil::playSE(FEVER);
    // FeverStart is dispatched inside this call, so onFeverStart has already stopped the board
    // when it returns; _isFever is set later, once the effect is over.
    _chainBattleTimer->addFever(SPECIAL_SECONDS);
}

void ChainBattle::tapHealSphere(const std::shared_ptr<SpecialSphere>& sphere)
{
    after(HEAL_SE_DELAY, [] { ChainBattleSoundUtil::playSE(HEAL); });
    auto& party = *battle_->partyBean;
    addEffect(HealNumber::create(bundle_, party.healSpherePower), {sphere->x(), sphere->y()});
    // The party's hp rises at once, while the header only gets the amount as a heal; the hp tween
    // in turnEnd brings the bar up and then clears it.
    party.addHp(party.healSpherePower);
    _chainBattleHeader->addHeal(party.healSpherePower);
}

void ChainBattle::tapTimeSphere()
{
    ChainBattleSoundUtil::playSE(TIME);
    // The seconds go to the bonus pool, which drains before the base time, so the base countdown
    // waits meanwhile.
    _chainBattleTimer->addPoint(SPECIAL_SECONDS);
}

void ChainBattle::setLastCount(std::int32_t v)
{
    if (!_lastCount) {
        return;
    }
    // The timer sends 5 down to 0 in the last seconds and NO_COUNT otherwise; both 0 and NO_COUNT
    // end up on "none".
    if (v >= 1 && v <= LAST_COUNT_MAX) {
        _lastCount->gotoAndStop(BattleClips::numberLabel(v));
    } else {
        _lastCount->gotoAndStop("none");
    }
}

void ChainBattle::bgBlinkStart()
{
    // _bgBlink doubles as the mark that a blink is running, so a second start changes nothing.
    if (!_bg || _bgBlink) {
        return;
    }
    _bgBlink = BLINK_FROM;
    _colorMatrixFilter->setMatrix(identityMatrix());
    _bg->setFilter(_colorMatrixFilter);
    blinkTween_ = schedule_->tween(BLINK_SECONDS);
    // The tween writes straight into the value inside _bgBlink, which must therefore keep its
    // value as long as the tween is scheduled. It swings between 32 and 128 until bgBlinkStop
    // removes it.
    blinkTween_->animate(*_bgBlink, BLINK_TO).setRepeatCount(0).setReverse(true).onUpdate([this] {
        // The matrix is copied, changed in its red offset alone and set back whole, so the picture
        // gets redder and paler without other changes.
        auto matrix = _colorMatrixFilter->matrix();
        matrix[RED_OFFSET] = static_cast<float>(_bgBlink.value_or(BLINK_FROM));
        _colorMatrixFilter->setMatrix(matrix);
    });
}

void ChainBattle::bgBlinkStop()
{
    if (!_bg) {
        return;
    }
    _bg->setFilter(nullptr);
    // The tween goes before _bgBlink is reset, as it writes into that value. With no blink
    // running, only the filter and the matrix are reset.
    if (blinkTween_) {
        schedule_->remove(blinkTween_.get());
        blinkTween_.reset();
    }
    _bgBlink.reset();
    // Clears the last red offset, so the shared filter holds no leftover tint.
    _colorMatrixFilter->setMatrix(identityMatrix());
}

} // namespace vesk::chainbattle
