/*
 * Plays the scene between two puzzle turns as chains of timed steps, each of which ends by
 * notifying its chain. start() runs an entrance that ends in the start event; play() then waits,
 * runs the skill, the members' attacks and the enemy's turn, and lets decide() choose what
 * follows. TurnResolution changes the shared battle beans, and this code puts figures, bursts,
 * sounds and gauge tweens around those changes. A dead enemy leads to the next entrance or the
 * win, a dead party to the continue dialogs. Timed work goes through schedule_, and dialog answers
 * and replies check alive_ before they touch the scene.
 */
#include "vesk/chainbattle/AvatarBattleScreen.hpp"

#include "vesk/Constants.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/chainbattle/AttackGauge.hpp"
#include "vesk/chainbattle/Banners.hpp"
#include "vesk/chainbattle/BattleTurn.hpp"
#include "vesk/chainbattle/ChainBattleAvatar.hpp"
#include "vesk/chainbattle/ChainBattleEnemy.hpp"
#include "vesk/chainbattle/ChainBattleEnemy2.hpp"
#include "vesk/chainbattle/ChainBattleHung.hpp"
#include "vesk/chainbattle/DamageNumber.hpp"
#include "vesk/chainbattle/SkillButton.hpp"
#include "vesk/chainbattle/SkillPoint.hpp"
#include "vesk/chainbattle/TouchStartBattle.hpp"
#include "vesk/chainbattle/TurnResolution.hpp"
#include "vesk/chainbattle/bean/ChainBattleBean.hpp"
#include "vesk/chainbattle/bean/ChainBattleSspjProjectsBean.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/particle/AttackParticleSystem.hpp"
#include "vesk/chainbattle/util/ChainBattleSoundUtil.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/PopUpDialogBase.hpp"
#include "vesk/common/display/popup/ShowPopUp.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/rules/BattleRules.hpp"
#include "vesk/model/ICommandChannel.hpp"
#include "vesk/model/WsCommandChannel.hpp"
#include "vesk/model/data/UserStatus.hpp"
#include "vesk/net/ServerEvent.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/utils/FunctionChain.hpp"

#include "engine/display/Image.hpp"
#include "engine/display/Transitions.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <algorithm>
#include <array>

namespace vesk::chainbattle {
namespace {

// Indexed by a member's place in the party's character list. Slot 0 at (400, 500) is also where
// the enemy's strike lands.
constexpr std::array<engine::Point, 6> SLOTS{
    {{400, 500}, {400, 250}, {400, 750}, {550, 350}, {550, 600}, {550, 850}}};
// 640 / 2 and 1136 / 2, so (320, 568).
constexpr engine::Point CENTRE{AvatarBattleScreen::STAGE_W / 2, AvatarBattleScreen::STAGE_H / 2};
constexpr engine::Point SKILL_POINT_AT{390, 630};
constexpr double OFFSET = 50;
constexpr double ENTRANCE_SECONDS = 2;
constexpr double RESOLUTION_PAUSE = 2;
constexpr double ATTACK_GAP = 0.7;
// Must stay below ATTACK_GAP + LAST_ATTACK_TAIL, 1.2 s at present. Otherwise the enemy's turn
// would be judged before the last member's hit is applied.
constexpr double HIT_DELAY = 1;
constexpr double LAST_ATTACK_TAIL = 0.5;
constexpr double NOBODY_ATTACKS = 0.5;
constexpr double BURST_MOVE = 0.3;
constexpr double GAUGE_SECONDS = 0.3;
constexpr double SKILL_SE_DELAY = 0.3;
constexpr double SKILL_STEP_END = 1;
constexpr double STRIKE_END = 1;
constexpr double DEATH_WAIT = 3;
constexpr double COUNTER_RESET_WAIT = 0.5;
constexpr double FADE_SECONDS = 1;
constexpr double WIN_WAIT = 3;
constexpr int SKILL_BURST_LEVEL = 20;
constexpr int ENEMY_BURST_LEVEL = 10;
constexpr int CONTINUE_COMMAND = 81310;

enum Voice { ENTRANCE = 1, SKILL = 10, WIN = 13, DEFEAT = 14 };
enum Se { NORMAL_HIT = 9, CRITICAL_HIT = 10, DROPS = 29, SKILL_HIT = 42 };

// The question must contain "{0}", whose three characters are replaced by the price. Without it
// find() returns npos and replace() throws std::out_of_range.
std::string continueQuestion()
{
    std::string text = AvatarBattleScreen::CONTINUE_QUESTION;
    const auto at = text.find("{0}");
    return text.replace(at, 3, std::to_string(Constants::JEWELS_TO_CONTINUE_BATTLE));
}

// Returns null when the projects hold no "POPUP" entry; the callers pass that null on to the
// dialog.
std::shared_ptr<sspjplayer::Project> popUpProject(const ChainBattleSspjProjectsBean& projects)
{
    const auto found = projects.projects.find("POPUP");
    return found == projects.projects.end() ? nullptr : found->second;
}

} // namespace

// Binds the services to the shared hub objects. The pop-up manager is read once, at this call, and
// kept as a plain pointer that the scene does not own; random keeps its default source.
AvatarBattleScreen::Services AvatarBattleScreen::Services::fromHub(sspjplayer::AnimePlayerContext players)
{
    Services services;
    services.players = players;
    services.channel = std::make_shared<model::WsCommandChannel>(Vesk::wsClient());
    services.reloadUserStatus = [] { Vesk::wsClient().reloadUserStatus(); };
    services.profileUpdated = [] { Vesk::serverEvent().fireProfileUpdate(); };
    services.popUps = engine::PopUpManager::current();
    return services;
}

// An index of 6 or more gives the enemy's place instead of failing, so slotPosition(6) is (150,
// 500).
engine::Point AvatarBattleScreen::slotPosition(std::size_t slot)
{
    return slot < SLOTS.size() ? SLOTS[slot] : engine::Point{ENEMY_X, ENEMY_Y};
}

// Members are initialised in the order of the header, not of this list: services_ must stay
// declared before schedule_, which dereferences its juggler, so that pointer must not be null. The
// layers are added after the background, and the front layer last, so that numbers and banners are
// drawn over the figures.
AvatarBattleScreen::AvatarBattleScreen(std::shared_ptr<utils::IAssetManager> assetManager, Bundle bundle,
                                       std::shared_ptr<ChainBattleSspjProjectsBean> projects,
                                       std::shared_ptr<engine::Texture> background,
                                       std::shared_ptr<ChainBattleBean> battle,
                                       std::shared_ptr<AttackGauge> attackGauge, Services services)
    : assets_(std::move(assetManager)), bundle_(std::move(bundle)), _sspjProjectsBean(std::move(projects)),
      _chainBattleBean(std::move(battle)), _attackGauge(std::move(attackGauge)),
      services_(std::move(services)), schedule_(*services_.players.juggler),
      _avatarLayer(std::make_shared<engine::DisplayObjectContainer>()),
      _frontLayer(std::make_shared<engine::DisplayObjectContainer>())
{
    if (background) {
        auto picture = std::make_shared<engine::Image>(std::move(background));
        const auto box = picture->bounds();
        // Guards the divisions below against an empty picture. Each axis is scaled on its own to
        // fill the stage: a 320 by 284 picture gets 2 across and 4 down, so its proportions may
        // change.
        if (box.width > 0 && box.height > 0) {
            picture->setScaleX(STAGE_W / box.width);
            picture->setScaleY(STAGE_H / box.height);
        }
        addChild(picture);
    }
    addChild(_avatarLayer);
    addChild(_frontLayer);
    initAvatar();
    initEnemy();
    // Figures standing lower on the stage come later in the order and so overlap those behind
    // them. Among the avatars this gives slots 1, 3, 0, 4, 2, 5, with y running from 250 to 850.
    _avatarLayer->sortChildren(
        [](const engine::DisplayObject& a, const engine::DisplayObject& b) { return a.y() < b.y(); });
}

AvatarBattleScreen::~AvatarBattleScreen() = default;

// Avatars are appended in slot order without gaps, so an index into _avatarList is also an index
// into the party's character list; attacks() relies on this. Members past the sixth get no avatar.
void AvatarBattleScreen::initAvatar()
{
    const FigureContext context{services_.players, &schedule_};
    const auto& members = _chainBattleBean->partyBean->characterList;
    for (std::size_t slot = 0; slot < members.size() && slot < SLOTS.size(); ++slot) {
        auto avatar =
            std::make_shared<ChainBattleAvatar>(bundle_, *_sspjProjectsBean, members[slot], context);
        avatar->setPosition(SLOTS[slot].x, SLOTS[slot].y);
        _avatarLayer->addChild(avatar);
        _avatarList.push_back(std::move(avatar));
    }
}

// Makes the view for the enemy at the bean's current index, both at construction and after each
// defeated enemy. The view stays hidden until enemyEnters() shows it. _enemy may remain null,
// which is why the other methods test it before use.
void AvatarBattleScreen::initEnemy()
{
    const auto enemy = _chainBattleBean->getCurrentEnemyBean();
    // An id outside the known kinds gets no view.
    if (!enemy || !ChainBattleEnemyBean::colorOf(enemy->enemyId)) {
        return;
    }
    const FigureContext context{services_.players, &schedule_};
    // The colour check above has already turned away unknown ids, so the last branch takes only
    // known ids above 31.
    if (enemy->enemyId <= 30) {
        _enemy = std::make_shared<ChainBattleHung>(bundle_, *_sspjProjectsBean, enemy, context);
    } else if (enemy->enemyId == 31) {
        _enemy = std::make_shared<ChainBattleEnemy>(bundle_, *_sspjProjectsBean, enemy, context);
    } else {
        _enemy = std::make_shared<ChainBattleEnemy2>(bundle_, *_sspjProjectsBean, enemy, context);
    }
    _enemy->setPosition(ENEMY_X, ENEMY_Y);
    _enemy->setVisible(false);
    _avatarLayer->addChild(_enemy);
}

void AvatarBattleScreen::start()
{
    entrance(true);
}

// The walk-in runs only when start() is called at the first enemy. A battle that begins at a later
// index skips it and so has no skill point display, which is why _skillPoint is tested for null
// elsewhere. The start event goes out only once the touch prompt has finished.
void AvatarBattleScreen::entrance(bool first)
{
    auto chain = utils::FunctionChain::create();
    chain->f([this, first](const Chain& c) {
        if (first && _chainBattleBean->currentEnemyIdx == 0) {
            walkIn(c);
        } else {
            // A step with nothing to show must still notify, or the chain would stop here.
            c->notify();
        }
    });
    chain->f([this](const Chain& c) { enemyEnters(c); });
    chain->f([this](const Chain& c) {
        auto prompt = TouchStartBattle::create(bundle_);
        atCentre(prompt);
        prompt->play(guarded([c] { c->notify(); }));
    });
    chain->complete([this] { dispatch(CHAIN_BATTLE_START); });
    runChain(chain);
}

// The skill point display is created hidden and appears as the walk-in ends. Both calls wait the
// same 2 s, with the one that shows the display scheduled first.
void AvatarBattleScreen::walkIn(const Chain& chain)
{
    for (const auto& avatar : _avatarList) {
        avatar->start();
    }
    _skillPoint = SkillPoint::create(bundle_);
    _skillPoint->setValue(_chainBattleBean->skillPoint);
    _skillPoint->setPosition(SKILL_POINT_AT.x, SKILL_POINT_AT.y);
    _skillPoint->setVisible(false);
    _frontLayer->addChild(_skillPoint);
    after(ENTRANCE_SECONDS, [this] { _skillPoint->setVisible(true); });
    leaderVoice(ENTRANCE);
    after(ENTRANCE_SECONDS, [chain] { chain->notify(); });
}

// A boss gets the alert and its own music, any other enemy the turn banner. The step then waits 2
// s before the touch prompt may appear.
void AvatarBattleScreen::enemyEnters(const Chain& chain)
{
    const auto enemy = _chainBattleBean->getCurrentEnemyBean();
    if (_enemy) {
        _enemy->start();
        _enemy->setVisible(true);
    }
    if (enemy && enemy->isBoss) {
        auto alert = BossAlert::create(bundle_);
        atCentre(alert);
        alert->play();
        ChainBattleSoundUtil::playBossBGM();
    } else {
        // The index counts from 0 and the banner from 1: the second of three enemies is passed as
        // 2 and 3.
        auto turn =
            std::make_shared<BattleTurn>(bundle_, _chainBattleBean->currentEnemyIdx + 1,
                                         static_cast<std::int32_t>(_chainBattleBean->enemyList.size()));
        atCentre(turn);
        turn->play();
    }
    after(ENTRANCE_SECONDS, [chain] { chain->notify(); });
}

// The bean fetched here is handed to each step, so the whole turn works on one enemy. The steps
// run strictly in order: skill and member damage are applied before enemyTurn() asks whether the
// enemy dies or strikes.
void AvatarBattleScreen::play()
{
    forEachAvatar(&ChainBattleAvatar::wait);
    if (_enemy) {
        _enemy->wait();
    }
    const auto enemy = _chainBattleBean->getCurrentEnemyBean();
    if (!enemy) {
        return;
    }
    auto chain = utils::FunctionChain::create();
    chain->f([this](const Chain& c) { after(RESOLUTION_PAUSE, [c] { c->notify(); }); });
    chain->f([this, enemy](const Chain& c) { skillStep(c, enemy); });
    chain->f([this, enemy](const Chain& c) { attacks(c, enemy); });
    chain->f([this, enemy](const Chain& c) { enemyTurn(c, enemy); });
    chain->complete([this, enemy] { decide(enemy); });
    runChain(chain);
}

// stepSkillPoint() updates the battle bean and says what to show. Rise and Keep let the chain go
// on at once; Offer holds it until the button reports whether the skill was taken.
void AvatarBattleScreen::skillStep(const Chain& chain, const std::shared_ptr<ChainBattleEnemyBean>& enemy)
{
    switch (TurnResolution::stepSkillPoint(*_chainBattleBean, *enemy)) {
    case TurnResolution::SkillStep::Rise:
        if (_skillPoint) {
            _skillPoint->setValue(_chainBattleBean->skillPoint);
        }
        chain->notify();
        return;
    case TurnResolution::SkillStep::Keep:
        chain->notify();
        return;
    case TurnResolution::SkillStep::Offer:
        break;
    }
    auto button = SkillButton::create(bundle_);
    _frontLayer->addChild(button);
    // guarded() wraps only callbacks without arguments, so this one, which receives the answer,
    // makes the same check itself.
    button->play([this, chain, enemy, alive = std::weak_ptr<bool>(alive_)](bool taken) {
        if (alive.expired()) {
            return;
        }
        if (taken) {
            takeSkill(chain, enemy);
        } else {
            chain->notify();
        }
    });
}

// The points are spent as soon as the skill is accepted, but the damage waits until the SkillBom
// animation has finished. The chain goes on 1 s after that, which leaves room for the hit sound at
// 0.3 s.
void AvatarBattleScreen::takeSkill(const Chain& chain, const std::shared_ptr<ChainBattleEnemyBean>& enemy)
{
    _chainBattleBean->skillPoint = 0;
    if (_skillPoint) {
        _skillPoint->setValue(0);
    }
    auto bom = SkillBom::create(bundle_);
    atCentre(bom);
    bom->play(guarded([this, chain, enemy] {
        leaderVoice(SKILL);
        const auto leader = _chainBattleBean->partyBean->getLeader();
        const auto* colour = leader ? leader->color() : nullptr;
        // Without a leader or a leader's colour only the burst is left out; the damage below is
        // still applied.
        if (colour) {
            auto burst = AttackParticleSystem::create(*assets_, *bundle_, *colour, schedule_,
                                                      services_.random, SKILL_BURST_LEVEL);
            const auto at = nearEnemy();
            burst->setPosition(at.x, at.y);
            _avatarLayer->addChild(burst);
            burst->play2();
        }
        // Must come before tweenGauge(), which takes its target values from the enemy bean at the
        // moment of the call.
        TurnResolution::takeSkill(*_chainBattleBean, *enemy);
        tweenGauge(*enemy);
        after(SKILL_SE_DELAY, [] { ChainBattleSoundUtil::playSE(SKILL_HIT); });
        if (_enemy) {
            _enemy->damage();
        }
        after(SKILL_STEP_END, [chain] { chain->notify(); });
    }));
}

// Staggers the attackers by 0.7 s and gives each one a hit 1 s after its pose, so the hit of one
// member falls after the next has begun to attack. Damage is applied in memberHit(), not here.
void AvatarBattleScreen::attacks(const Chain& chain, const std::shared_ptr<ChainBattleEnemyBean>& enemy)
{
    const auto slots = TurnResolution::attackers(*_chainBattleBean->partyBean);
    if (slots.empty()) {
        after(NOBODY_ATTACKS, [chain] { chain->notify(); });
        return;
    }
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const auto slot = slots[k];
        // Captures the slot and the enemy by value, because the later calls run long after this
        // loop and this method have ended.
        const auto attack = [this, slot, enemy] {
            const auto& member = _chainBattleBean->partyBean->characterList[slot];
            if (slot < _avatarList.size()) {
                _avatarList[slot]->attack();
            }
            if (const auto* colour = member->color()) {
                if (enemy->isCritical(*colour)) {
                    ChainBattleSoundUtil::playCriticalVoice(member->charId, services_.random);
                } else {
                    ChainBattleSoundUtil::playAttackVoice(member->charId, services_.random);
                }
            }
            after(HIT_DELAY, [this, slot, enemy] { memberHit(slot, enemy); });
        };
        if (k == 0) {
            attack();
        } else {
            after(ATTACK_GAP * static_cast<double>(k), attack);
        }
    }
    // The subtraction is on an unsigned size and relies on the early return for an empty list.
    // With three attackers the poses start at 0, 0.7 and 1.4 s and the last hit lands at 2.4 s;
    // the step ends at 1.4 + 0.7 + 0.5 = 2.6 s.
    const double last = ATTACK_GAP * static_cast<double>(slots.size() - 1);
    after(last + ATTACK_GAP + LAST_ATTACK_TAIL, [chain] { chain->notify(); });
}

// Damage, number and sound all come at once, as the burst sets out from the member's slot; the
// burst itself needs another 0.3 s to arrive.
void AvatarBattleScreen::memberHit(std::size_t slot, const std::shared_ptr<ChainBattleEnemyBean>& enemy)
{
    auto& member = *_chainBattleBean->partyBean->characterList[slot];
    const auto* colour = member.color();
    const bool critical = colour && enemy->isCritical(*colour);
    // Drawn once, so that the burst and the damage number end up at the same point.
    const auto target = nearEnemy();
    if (colour) {
        burstTo(colour->id(), TurnResolution::burstLevel(member.currentTurnDamage, member.atk),
                slotPosition(slot), target);
    }
    auto number = DamageNumber::create(bundle_, critical, member.currentTurnDamage, services_.random);
    number->setPosition(target.x, target.y);
    _frontLayer->addChild(number);
    TurnResolution::applyHit(*enemy, member);
    tweenGauge(*enemy);
    if (_enemy) {
        _enemy->damage();
    }
    ChainBattleSoundUtil::playSE(critical ? CRITICAL_HIT : NORMAL_HIT);
}

// The figure holds the attack counter between turns: it is read from there, passed to stepEnemy()
// and written back. A dying enemy neither writes it back nor strikes; its removal is left to
// decide(), which runs when the chain completes.
void AvatarBattleScreen::enemyTurn(const Chain& chain, const std::shared_ptr<ChainBattleEnemyBean>& enemy)
{
    if (!_enemy) {
        chain->notify();
        return;
    }
    auto count = _enemy->attackCount();
    const auto step = TurnResolution::stepEnemy(*enemy, count);
    if (step == TurnResolution::EnemyStep::Dies) {
        _enemy->dead();
        chain->notify();
        return;
    }
    _enemy->setAttackCount(count);
    if (step == TurnResolution::EnemyStep::CountsDown) {
        chain->notify();
        return;
    }
    _enemy->attack();
    after(HIT_DELAY, [this, chain, enemy] { enemyStrike(chain, enemy); });
}

// The strike is shown at slot 0, but it lowers the hit points the whole party shares, so each
// avatar takes the damage pose. From here the step lasts 1 + 0.5 s if the party survives and 1 + 3
// + 0.5 s if it does not.
void AvatarBattleScreen::enemyStrike(const Chain& chain, const std::shared_ptr<ChainBattleEnemyBean>& enemy)
{
    const auto target = slotPosition(0);
    if (const auto* colour = enemy->color()) {
        burstTo(colour->id(), ENEMY_BURST_LEVEL, {ENEMY_X, ENEMY_Y}, target);
    }
    auto number = DamageNumber::create(bundle_, false, enemy->atk, services_.random);
    number->setPosition(target.x, target.y);
    _frontLayer->addChild(number);
    auto& party = *_chainBattleBean->partyBean;
    TurnResolution::applyStrike(party, *enemy);
    forEachAvatar(&ChainBattleAvatar::damage);
    for (const auto& member : party.characterList) {
        if (member->color()) {
            ChainBattleSoundUtil::playDamageVoice(member->charId, services_.random);
        }
    }
    ChainBattleSoundUtil::playSE(NORMAL_HIT);
    // Sent after applyStrike(), so that listeners read the lowered hit points from the bean.
    dispatch(CHAIN_BATTLE_HP_UPDATE);
    after(STRIKE_END, [this, chain, enemy] {
        if (_chainBattleBean->partyBean->hp <= 0) {
            forEachAvatar(&ChainBattleAvatar::dead);
            after(DEATH_WAIT, [this, chain, enemy] { endStrike(chain, enemy); });
        } else {
            forEachAvatar(&ChainBattleAvatar::wait);
            endStrike(chain, enemy);
        }
    });
}

// Both outcomes of a strike end here, so the counter is back at the full interval even when the
// party has died and may yet continue.
void AvatarBattleScreen::endStrike(const Chain& chain, const std::shared_ptr<ChainBattleEnemyBean>& enemy)
{
    if (_enemy) {
        _enemy->setAttackCount(enemy->atkInterval);
    }
    after(COUNTER_RESET_WAIT, [chain] { chain->notify(); });
}

// Only the last case hands control straight back. After a defeat the same event is sent by
// continued(), once the continue has been accepted.
void AvatarBattleScreen::decide(const std::shared_ptr<ChainBattleEnemyBean>& enemy)
{
    switch (TurnResolution::outcome(*enemy, *_chainBattleBean->partyBean)) {
    case TurnResolution::Outcome::EnemyDead:
        enemyDead();
        return;
    case TurnResolution::Outcome::PartyDead:
        partyDead();
        return;
    case TurnResolution::Outcome::NextTurn:
        dispatch(CHAIN_BATTLE_RESULT_END);
        return;
    }
}

// Shows the drops where the enemy stands, fades its view out and then moves on. The treasure event
// is sent whether or not there are drops.
void AvatarBattleScreen::enemyDead()
{
    const auto enemy = _chainBattleBean->getCurrentEnemyBean();
    if (enemy && enemy->dropList) {
        const TurnResolution::Point at{_enemy ? _enemy->x() : ENEMY_X, _enemy ? _enemy->y() : ENEMY_Y};
        for (const auto& drop : *enemy->dropList) {
            const auto place = TurnResolution::dropPosition(drop->type, at);
            auto item = DropItem::create(bundle_, drop->type);
            // A type without a position or without an item is skipped, and the other drops still
            // appear.
            if (!place || !item) {
                continue;
            }
            item->setPosition(static_cast<float>(place->x), static_cast<float>(place->y));
            _avatarLayer->addChild(item);
            item->play();
        }
        ChainBattleSoundUtil::playSE(DROPS);
    }
    dispatch(CHAIN_BATTLE_TREASURE_UPDATE);
    // The old view must go before the index moves, since initEnemy() puts the next one into the
    // same member. When no bean is found at the new index, the battle is won: with three enemies
    // the index goes from 2 to 3.
    const auto next = [this] {
        if (_enemy) {
            _enemy->removeFromParent();
            _enemy->dispose();
            _enemy.reset();
        }
        ++_chainBattleBean->currentEnemyIdx;
        if (_chainBattleBean->getCurrentEnemyBean()) {
            initEnemy();
            entrance(false);
        } else {
            win();
        }
    };
    // Without a view there is nothing to fade, so the next enemy follows at once.
    if (!_enemy) {
        next();
        return;
    }
    const std::shared_ptr<engine::DisplayObject> fading = _enemy;
    schedule_.tween(FADE_SECONDS, engine::Transitions::EASE_IN)
        ->animate(fading, &engine::DisplayObject::alpha, &engine::DisplayObject::setAlpha, 0)
        .onComplete(guarded(next));
}

void AvatarBattleScreen::win()
{
    ChainBattleSoundUtil::stopBGM();
    leaderVoice(WIN);
    forEachAvatar(&ChainBattleAvatar::happy);
    auto banner = std::make_shared<BattleWin>(bundle_);
    atCentre(banner);
    banner->play();
    after(WIN_WAIT, [this] { dispatch(CHAIN_BATTLE_WIN); });
}

void AvatarBattleScreen::partyDead()
{
    leaderVoice(DEFEAT);
    showRetryYesNoDialog();
}

void AvatarBattleScreen::showRetryYesNoDialog()
{
    askToContinue(
        std::make_shared<common::YesNoDialog>(popUpProject(*_sspjProjectsBean), continueQuestion()));
}

// Serves both the continue question and the retry dialog after a failed send, so Yes on either one
// sends the request again.
void AvatarBattleScreen::askToContinue(const std::shared_ptr<common::YesNoDialog>& dialog)
{
    common::showPopUp(services_.popUps, dialog, [this, alive = std::weak_ptr<bool>(alive_)](int result) {
        if (alive.expired()) {
            return;
        }
        if (result == common::PopUpDialogBase::RESULT_YES) {
            continueBattle();
        } else {
            dispatch(CHAIN_BATTLE_LOSE);
        }
    });
}

void AvatarBattleScreen::continueBattle()
{
    // The request carries the jewel count known here. A negative count is raised to 0 before the
    // cast, since -1 would become 4294967295 as an unsigned number; without a status 0 is sent.
    data::CmdContinueBattle request;
    request.jewelAtRequest =
        Vesk::currentStatus ? static_cast<std::uint32_t>(std::max(0, Vesk::currentStatus->jewels)) : 0;
    const std::weak_ptr<bool> alive = alive_;
    const int sequence = services_.channel->sendCommand(
        request, CONTINUE_COMMAND, [this, alive](const std::shared_ptr<data::Message>& reply) {
            if (!alive.expired() && reply) {
                onContinueReply(reply);
            }
        });
    // A negative result is taken as a request that did not go out, and the player is asked whether
    // to retry. Otherwise the reply callback carries on.
    if (sequence >= 0) {
        return;
    }
    askToContinue(std::make_shared<common::CommandRetryDialog>(popUpProject(*_sspjProjectsBean)));
}

// Of the four reactions, only Continue revives the party. A mismatch asks for a fresh status and
// puts the question again, and an error is handed to the channel.
void AvatarBattleScreen::onContinueReply(const std::shared_ptr<data::Message>& reply)
{
    switch (data::continueReaction(*reply)) {
    case data::ContinueReaction::Continue:
        continued();
        return;
    case data::ContinueReaction::NotEnoughJewels: {
        auto notice = std::make_shared<common::OkDialog>(popUpProject(*_sspjProjectsBean),
                                                         std::string(data::CONTINUE_SHORT_TEXT));
        // The notice offers no choice, so whatever result it closes with ends in the loss event.
        common::showPopUp(services_.popUps, notice, [this, alive = std::weak_ptr<bool>(alive_)](int) {
            if (!alive.expired()) {
                dispatch(CHAIN_BATTLE_LOSE);
            }
        });
        return;
    }
    case data::ContinueReaction::StatusMismatch:
        if (services_.reloadUserStatus) {
            services_.reloadUserStatus();
        }
        showRetryYesNoDialog();
        return;
    case data::ContinueReaction::Error:
        services_.channel->fireNetworkErrorEvent(nullptr);
        return;
    }
}

// Lowers the local jewel count before the profile event, and refills the party before the hit
// point event, so that listeners find the new values. The enemy's bean is left alone: the same
// enemy stands there with the damage it has taken.
void AvatarBattleScreen::continued()
{
    if (Vesk::currentStatus) {
        Vesk::currentStatus->jewels -= Constants::JEWELS_TO_CONTINUE_BATTLE;
    }
    if (services_.profileUpdated) {
        services_.profileUpdated();
    }
    auto& party = *_chainBattleBean->partyBean;
    party.hp = party.maxHp;
    dispatch(CHAIN_BATTLE_HP_UPDATE);
    forEachAvatar(&ChainBattleAvatar::wait);
    dispatch(CHAIN_BATTLE_RESULT_END);
}

// Halts the figures only. Pending delayed calls and tweens stay in the schedule group; dispose()
// is what cancels them.
void AvatarBattleScreen::stop()
{
    forEachAvatar(&ChainBattleAvatar::stop);
    if (_enemy) {
        _enemy->stop();
    }
}

// The call belongs to the scene's group, so cancelAll() drops it, and it also checks that the
// scene still lives when it fires.
void AvatarBattleScreen::after(double seconds, std::function<void()> then)
{
    schedule_.delayCall(guarded(std::move(then)), seconds);
}

void AvatarBattleScreen::runChain(const Chain& chain)
{
    // Stored before it runs: if a step were to start another chain before execute() returns, the
    // newer one would stay in chain_.
    chain_ = chain;
    chain->execute();
}

// Each draw is stretched to a range 100 wide and moved down by 50: a draw of 0.75 gives 75 - 50 =
// 25, so x becomes 175. Two numbers are taken per call, x first, which matters to a repeatable
// random source.
engine::Point AvatarBattleScreen::nearEnemy()
{
    const auto dx = services_.random() * 2 * OFFSET - OFFSET;
    const auto dy = services_.random() * 2 * OFFSET - OFFSET;
    return {static_cast<float>(ENEMY_X + dx), static_cast<float>(ENEMY_Y + dy)};
}

// An unknown colour id shows nothing, and the caller's damage and sound go on without it. The
// burst starts at scale 0 and alpha 0, so it is invisible until the tween begins to raise both.
void AvatarBattleScreen::burstTo(int colourId, int level, engine::Point from, engine::Point to)
{
    const auto* colour = ColorSphereType::fromId(colourId);
    if (!colour) {
        return;
    }
    auto burst =
        AttackParticleSystem::create(*assets_, *bundle_, *colour, schedule_, services_.random, level);
    burst->setPosition(from.x, from.y);
    burst->setScale(0);
    burst->setAlpha(0);
    _avatarLayer->addChild(burst);
    const std::shared_ptr<engine::DisplayObject> moving = burst;
    schedule_.tween(BURST_MOVE, engine::Transitions::EASE_OUT)
        ->animate(moving, &engine::DisplayObject::x, &engine::DisplayObject::setX, to.x)
        .animate(moving, &engine::DisplayObject::y, &engine::DisplayObject::setY, to.y)
        .animate(moving, &engine::DisplayObject::scaleX, &engine::DisplayObject::setScaleX, 1)
        .animate(moving, &engine::DisplayObject::scaleY, &engine::DisplayObject::setScaleY, 1)
        .animate(moving, &engine::DisplayObject::alpha, &engine::DisplayObject::setAlpha, 1);
    burst->play();
}

// Moves the gauge from what it shows now to the enemy's present values. The previous tween is
// removed first, as two running at once would both write the same properties. The hit points are
// passed as they are, because setHp() stores 0 for anything below.
void AvatarBattleScreen::tweenGauge(const ChainBattleEnemyBean& enemy)
{
    if (!_attackGauge) {
        return;
    }
    if (gaugeTween_) {
        schedule_.remove(gaugeTween_.get());
    }
    gaugeTween_ = schedule_.tween(GAUGE_SECONDS, engine::Transitions::EASE_IN);
    gaugeTween_->animate(_attackGauge, &AttackGauge::hp, &AttackGauge::setHp, enemy.hp)
        .animate(_attackGauge, &AttackGauge::attackPoint, &AttackGauge::setAttackPoint,
                 std::max(0, enemy.attackPoint));
}

void AvatarBattleScreen::atCentre(const std::shared_ptr<engine::DisplayObject>& widget)
{
    widget->setPosition(CENTRE.x, CENTRE.y);
    _frontLayer->addChild(widget);
}

// Silent when the party has no leader or the leader has no colour.
void AvatarBattleScreen::leaderVoice(int voiceId)
{
    if (const auto leader = _chainBattleBean->partyBean->getLeader(); leader && leader->color()) {
        ChainBattleSoundUtil::playVoice(leader->charId, voiceId);
    }
}

void AvatarBattleScreen::forEachAvatar(void (ChainBattleAvatar::*pose)())
{
    for (const auto& avatar : _avatarList) {
        ((*avatar).*pose)();
    }
}

void AvatarBattleScreen::dispatch(const char* event)
{
    dispatchEventWith(event);
}

// Holds alive_ weakly: a strong reference would keep the flag alive after dispose() and defeat the
// check. Since the scene owns the flag, the raw pointer captured by the callbacks is used only
// while the scene exists. An empty callback is ignored.
std::function<void()> AvatarBattleScreen::guarded(std::function<void()> callback)
{
    return [alive = std::weak_ptr<bool>(alive_), callback = std::move(callback)] {
        if (!alive.expired() && callback) {
            callback();
        }
    };
}

// The flag goes first, so that anything set off by the following steps already finds the scene
// gone. The schedule is cancelled before the figures and the chain are released, and the base
// class comes last. The attack gauge was handed in from outside and is not disposed here.
void AvatarBattleScreen::dispose()
{
    alive_.reset();
    schedule_.cancelAll();
    chain_.reset();
    gaugeTween_.reset();
    _enemy.reset();
    _skillPoint.reset();
    _avatarList.clear();
    DisplayObjectContainer::dispose();
}

} // namespace vesk::chainbattle
