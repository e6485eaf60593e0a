// The story player's paragraph loop: music, background, the stage and sound steps, the text and
// the advance timer, and the HUD's requests.

#include "vesk/adventure/Adventure.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/adventure/display/AvatarController.hpp"
#include "vesk/adventure/display/CastController.hpp"
#include "vesk/adventure/display/EffectPlayer.hpp"
#include "vesk/adventure/display/LogDialog.hpp"
#include "vesk/adventure/display/ProgressiveText.hpp"
#include "vesk/adventure/display/TransitionPlayer.hpp"
#include "vesk/adventure/display/UIFrame.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/dialog/VolumeSettingDialog.hpp"
#include "vesk/common/display/popup/ShowPopUp.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/common/utils/SoundManager.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/DelayedCall.hpp"
#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/Image.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

namespace vesk::adventure {
namespace {

// Joins several lambdas into one callable, so that std::visit picks the lambda matching the type a
// step holds.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the base list be deduced from the lambdas written between the braces.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// A length that is not a number or below 0 counts as none.
double lengthOf(double seconds)
{
    return std::isnan(seconds) || seconds < 0 ? 0.0 : seconds;
}

std::string shownTwice(const std::string& id)
{
    return "id=" + id + " は既に表示されています";
}

engine::Error notShown(const std::string& id)
{
    return engine::Error("id=" + id + " は表示されていません");
}

} // namespace

// The paragraph's wait: the longest voice and transition.
struct Adventure::ParagraphWait {
    double seconds = 0;
    // Raises the wait and never lowers it: after 2.5, a value of 1.0 leaves 2.5, and a NaN or
    // negative length counts as 0.
    void atLeast(double value) { seconds = std::max(seconds, lengthOf(value)); }
};

std::string Adventure::readerName()
{
    const auto& user = Vesk::currentUser;
    return user && !user->givenName.empty() ? user->givenName : std::string(DEFAULT_READER_NAME);
}

std::string Adventure::withReaderName(const std::string& text, const std::string& name)
{
    // The search goes on in the source text, never in the output, so a name that itself contains
    // "{0}" is not expanded again. With "Hi {0}!" and "Mia", the mark is found at 3, "Hi " and
    // "Mia" are appended, the search resumes at 6, and the tail "!" follows the loop.
    static constexpr std::string_view placeholder = "{0}";
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (auto found = text.find(placeholder); found != std::string::npos;
         found = text.find(placeholder, at)) {
        out.append(text, at, found - at);
        out += name;
        at = found + placeholder.size();
    }
    out.append(text, at);
    return out;
}

std::optional<double> Adventure::pendingAdvanceDelay() const
{
    // A finished call can still be held here, so both an empty handle and a finished one mean that
    // no advance is pending.
    if (!autoSkipCall_ || autoSkipCall_->isFinished()) {
        return std::nullopt;
    }
    return autoSkipCall_->totalTime();
}

void Adventure::cancelAdvanceTimer()
{
    if (autoSkipCall_) {
        autoSkipCall_->cancel();
        autoSkipCall_.reset();
    }
}

void Adventure::setAdvanceTimer(double delay)
{
    // At most one advance timer is held at a time: the old one is cancelled before the new one
    // starts. Without a group no timer is set, and the story moves on by taps only.
    cancelAdvanceTimer();
    if (group_) {
        autoSkipCall_ = group_->delayCall([this] { skipReadP(); }, delay);
    }
}

void Adventure::showFirstParagraph()
{
    // A scene without paragraphs goes straight to its choice, jump or end, because at() in
    // showCurrentP() would throw for index 0.
    if (currentScene_ != nullptr && currentScene_->pList.empty()) {
        afterLastParagraph();
        return;
    }
    showCurrentP();
}

void Adventure::showCurrentP()
{
    // A timer left from the previous paragraph would cut this one short, for instance when the
    // reader tapped before it ran out.
    cancelAdvanceTimer();
    // Casts sent off by exitChar() are kept until their player is gone; this is where they are
    // finally dropped.
    std::erase_if(exitingCasts_, [](const auto& cast) { return !cast->player(); });
    const auto& p = currentScene_->pList.at(static_cast<std::size_t>(currentPIndex_));
    // Both are needed: the reader's setting and a scene already read. An unread scene plays in
    // full even with skipRead on.
    const bool skipping = setting_->skipRead && isCurrentSceneAlreadyRead_;
    playMusic(p);
    playBackground(p);
    // The old voice stops before the steps run, since one of them may start this paragraph's
    // voice.
    common::SoundManager::instance().stopVoice(true);
    ParagraphWait wait;
    for (const auto& step : p.children) {
        runStep(step, skipping, wait);
    }
    // The margin is added after the steps and before the text, so it extends voices and
    // transitions but not the reading time. With a 3 s voice and a 2 s transition the wait is 3 s
    // plus the margin, unless the text needs longer.
    wait.seconds += SOUND_WAIT_MARGIN;
    showText(p, wait);
    canProceed_ = true;
    // Auto play comes before skipping, so with both on the full wait applies. A paragraph without
    // text moves on by itself in either mode, after at least the minimum delay. With text and
    // neither mode, no timer is set and the reader must tap.
    if (setting_->autoPlay || !p.hasTextNode()) {
        setAdvanceTimer(std::max(wait.seconds, MIN_AUTO_PLAY_DELAY));
    } else if (skipping) {
        setAdvanceTimer(SKIP_READ_DELAY);
    }
}

void Adventure::playMusic(const scenario::PNode& p)
{
    auto& sound = common::SoundManager::instance();
    // Three cases: a named track replaces the current one, an attribute present but empty stops
    // the music, and a missing attribute lets it play on. playBackground() reads its attribute in
    // the same way.
    if (!p.bgm.empty()) {
        sound.stopBGM(true);
        sound.playBGM(p.bgm, p.bgmEffect);
    } else if (p.hasBgmAttr) {
        sound.stopBGM(true);
    }
}

void Adventure::playBackground(const scenario::PNode& p)
{
    if (!p.background.empty()) {
        showBackground(p.background);
    } else if (p.hasBackgroundAttr) {
        hideBackground();
    }
}

void Adventure::runStep(const scenario::SceneItemNode& step, bool skipping, ParagraphWait& wait)
{
    auto& sound = common::SoundManager::instance();
    // Stage steps run even while skipping, because later paragraphs refer to the characters and
    // effects they put on stage. Only sounds are left out, and a voice that is not played adds
    // nothing to the wait.
    std::visit(Overloaded{
                   [this](const scenario::EnterNode& node) { enterChar(node); },
                   [this](const scenario::CueNode& node) { findCast(node.ref).cue(node); },
                   [this](const scenario::ExitNode& node) { exitChar(node); },
                   [this](const scenario::EnterAvatarNode& node) { enterAvatar(node); },
                   [this](const scenario::CueAvatarNode& node) { findAvatar(node.ref).cue(node); },
                   [this](const scenario::ExitAvatarNode& node) { exitAvatar(node); },
                   [&](const scenario::SENode& node) {
                       if (!skipping) {
                           sound.playSE(node.ref);
                       }
                   },
                   [&](const scenario::VoiceNode& node) {
                       if (!skipping) {
                           wait.atLeast(sound.playVoice(node.ref));
                       }
                   },
                   [this](const scenario::PlayNode& node) { playEffect(node); },
                   [&](const scenario::TransitionNode& node) { startTransition(node, wait); },
               },
               step);
}

void Adventure::showText(const scenario::PNode& p, ParagraphWait& wait)
{
    // Clears the previous paragraph's words and speaker; nothing enters the log and the wait is
    // unchanged.
    if (!p.text) {
        uiFrame_->setSpeakerName({});
        uiFrame_->setLogText({});
        return;
    }
    const std::string name = readerName();
    const std::string text = withReaderName(p.text->text, name);
    uiFrame_->setLogText(text);
    if (p.text->hasSpeaker()) {
        const std::string speaker = withReaderName(p.text->speaker, name);
        uiFrame_->setSpeakerName(speaker);
        scenarioLog_.push_back("【" + speaker + "】\n" + text);
    } else {
        uiFrame_->setSpeakerName({});
        scenarioLog_.push_back(text);
    }
    // Reading time grows with the text: 40 characters give 40 times DELAY_PER_CHAR plus the fixed
    // part. It is measured after the name is filled in, so a longer name lengthens it, and it
    // counts only where it exceeds the wait so far.
    wait.atLeast(DELAY_PER_CHAR * static_cast<double>(display::ProgressiveText::lengthOf(text)) +
                 AUTO_PLAY_DELAY_PER_P);
}

void Adventure::nextScenarioP()
{
    if (!canProceed_) {
        return;
    }
    ++currentPIndex_;
    // Transitions still running belong to the paragraph being left; they are cleared before the
    // next one can start its own.
    clearTransitions();
    if (currentPIndex_ >= static_cast<int>(currentScene_->pList.size())) {
        afterLastParagraph();
        return;
    }
    showCurrentP();
}

void Adventure::skipReadP()
{
    // The timer has fired and this is its own call. Dropping the handle first means that
    // showCurrentP() does not try to cancel the call it is running in.
    autoSkipCall_.reset();
    nextScenarioP();
}

void Adventure::afterLastParagraph()
{
    cancelAdvanceTimer();
    const auto& scene = *currentScene_;
    // Options win over a jump when a scene has both; a scene with neither ends the story.
    if (scene.hasSelectOptions()) {
        showChoice();
    } else if (scene.jump) {
        jumpTo(*scene.jump);
    } else {
        endScenario();
    }
}

void Adventure::onNextButtonTouched()
{
    if (canProceed_) {
        nextScenarioP();
    }
}

void Adventure::startTransition(const scenario::TransitionNode& node, ParagraphWait& wait)
{
    setTransitionCount(transitionCount_ + 1);
    RunningTransition running;
    // The listener and the list entry come before play(), so an end dispatched during play() still
    // finds its entry and is counted. The reference taken before the move stays valid, as only the
    // shared pointer moves, not the player.
    running.player = std::make_shared<display::TransitionPlayer>(*this, node, transitionLayer_);
    running.done = running.player->addEventListener(
        display::TransitionPlayer::COMPLETE,
        [this, raw = running.player.get()](engine::Event&) { onTransitionComplete(raw); });
    auto& player = *running.player;
    transitionPlayers_.push_back(std::move(running));
    player.play();
    wait.atLeast(node.length);
}

void Adventure::onTransitionComplete(const display::TransitionPlayer* player)
{
    const auto found = std::find_if(transitionPlayers_.begin(), transitionPlayers_.end(),
                                    [player](const auto& entry) { return entry.player.get() == player; });
    // The end of a cleared player is not counted.
    if (found == transitionPlayers_.end()) {
        return;
    }
    // It is dispatching this end: it goes after the dispatch.
    releaseLater(std::make_shared<RunningTransition>(std::move(*found)));
    transitionPlayers_.erase(found);
    // Held at 0 or above, so that the count sent with TRANSITION_CHANGE cannot go negative.
    setTransitionCount(std::max(transitionCount_ - 1, 0));
}

void Adventure::setTransitionCount(int count)
{
    transitionCount_ = count;
    dispatchEventWith(TRANSITION_CHANGE, false, count);
}

void Adventure::clearTransitions()
{
    for (const auto& running : transitionPlayers_) {
        running.player->dispose();
    }
    transitionPlayers_.clear();
    if (transitionLayer_) {
        transitionLayer_->removeChildren(true);
    }
    // One event covers the whole clearing: with three running, listeners get a single 0, and with
    // none running they get no event.
    if (transitionCount_ > 0) {
        setTransitionCount(0);
    }
}

void Adventure::showBackground(const std::string& id)
{
    auto texture = assets_->getTexture(id);
    if (!texture) {
        throw engine::Error("指定された背景はロードされていません:" + id);
    }
    // Goes on top of the pictures already in the layer; those stay beneath it until
    // hideBackground() empties the layer.
    backgroundLayer_->addChild(std::make_shared<engine::Image>(std::move(texture)));
}

void Adventure::hideBackground()
{
    if (backgroundLayer_) {
        backgroundLayer_->removeChildren(true);
    }
}

void Adventure::enterChar(const scenario::EnterNode& node)
{
    // Later steps find a cast by id alone, so two with the same id could not be told apart. Only
    // castControllers_ is checked: a cast still on its way out does not block its id from entering
    // again.
    const bool onStage = std::any_of(castControllers_.begin(), castControllers_.end(),
                                     [&node](const auto& cast) { return cast->id() == node.ref; });
    if (onStage) {
        throw engine::Error("enterタグで指定された " + shownTwice(node.ref));
    }
    // A cast with no listed animations is allowed and gets an empty list.
    const auto animes = scenario_->usedAnimesByCastId.find(node.ref);
    auto names = animes == scenario_->usedAnimesByCastId.end() ? std::vector<std::string>{} : animes->second;
    castControllers_.push_back(
        std::make_unique<display::CastController>(*this, node, std::move(names), charLayer_));
}

void Adventure::exitChar(const scenario::ExitNode& node)
{
    // One exit tag serves effects and casts, and the scenario's effect list decides which is
    // meant. An effect is released as soon as its exit has been called.
    if (scenario_->findEffectById(node.ref)) {
        auto* shown = findEffectPlayer(node.ref);
        if (shown == nullptr) {
            throw notShown(node.ref);
        }
        shown->exit(node);
        std::erase_if(effectPlayers_, [shown](const auto& effect) { return effect.get() == shown; });
        return;
    }
    // Throws when the cast is not on stage, so the search by address below always finds an entry
    // and may be dereferenced unchecked.
    auto& cast = findCast(node.ref);
    const auto found = std::find_if(castControllers_.begin(), castControllers_.end(),
                                    [&cast](const auto& entry) { return entry.get() == &cast; });
    (*found)->exit(node);
    // Ownership moves to the exiting list instead of ending here, which lets the exit play on;
    // showCurrentP() clears it up later.
    exitingCasts_.push_back(std::move(*found));
    castControllers_.erase(found);
}

void Adventure::enterAvatar(const scenario::EnterAvatarNode& node)
{
    const bool onStage = std::any_of(avatarControllers_.begin(), avatarControllers_.end(),
                                     [&node](const auto& avatar) { return avatar->id() == node.ref; });
    if (onStage) {
        throw engine::Error("enterAvatarタグで指定された " + shownTwice(node.ref));
    }
    avatarControllers_.push_back(std::make_unique<display::AvatarController>(*this, node, charLayer_));
}

void Adventure::exitAvatar(const scenario::ExitAvatarNode& node)
{
    auto& avatar = findAvatar(node.ref);
    // Unlike a cast, an avatar leaves at once: it is disposed and dropped with no exiting list.
    avatar.dispose();
    std::erase_if(avatarControllers_, [&avatar](const auto& entry) { return entry.get() == &avatar; });
}

void Adventure::playEffect(const scenario::PlayNode& node)
{
    // Playing an effect that is already shown drops the old player first, so each id has one entry
    // in the list.
    if (auto* shown = findEffectPlayer(node.ref)) {
        std::erase_if(effectPlayers_, [shown](const auto& effect) { return effect.get() == shown; });
    }
    auto player = std::make_unique<display::EffectPlayer>(*this, node, effectLayer_);
    player->play();
    effectPlayers_.push_back(std::move(player));
}

display::CastController& Adventure::findCast(const std::string& ref)
{
    for (const auto& cast : castControllers_) {
        if (cast->id() == ref) {
            return *cast;
        }
    }
    // Throws, because a cue or exit for an absent cast is a script error. findEffectPlayer()
    // returns null instead, since playEffect() treats an absent effect as normal.
    throw notShown(ref);
}

display::AvatarController& Adventure::findAvatar(const std::string& ref)
{
    for (const auto& avatar : avatarControllers_) {
        if (avatar->id() == ref) {
            return *avatar;
        }
    }
    throw notShown(ref);
}

display::EffectPlayer* Adventure::findEffectPlayer(const std::string& ref)
{
    for (const auto& effect : effectPlayers_) {
        if (effect->id() == ref) {
            return effect.get();
        }
    }
    return nullptr;
}

void Adventure::onMenuOpen()
{
    cancelAdvanceTimer();
}

void Adventure::onAutoPlayButtonTriggered()
{
    // The paragraph's own wait ended with showCurrentP(), so the timer starts from the minimum
    // delay. It still passes through canProceed_ when it fires.
    setAdvanceTimer(MIN_AUTO_PLAY_DELAY);
}

void Adventure::onLogButtonTriggered()
{
    auto* popUps = engine::PopUpManager::current();
    // Checked before the text is hidden: without a dialog there would be no CLOSE to bring it
    // back.
    if (popUps == nullptr) {
        return;
    }
    uiFrame_->setLogTextVisible(false);
    auto dialog = std::make_shared<display::LogDialog>(scenarioLog_);
    popUpListeners_.add(dialog->addEventListener(display::LogDialog::CLOSE, [this](engine::Event&) {
        uiFrame_->setLogTextVisible(true);
        uiFrame_->redraw(true);
    }));
    popUps->addPopUp(std::move(dialog));
}

void Adventure::onSoundButtonTriggered()
{
    auto* popUps = engine::PopUpManager::current();
    const auto project = assets_->getProject(common::Projects::VOLUME_SETTING().id);
    if (popUps == nullptr || !project) {
        return;
    }
    common::VolumeSettingDialog::Options options;
    options.playerContext = actorServices_.animeContext();
    // Saving is wired up only when the application object exists; otherwise the dialog gets no
    // save callback.
    if (Vesk::isInstalled()) {
        options.saveSetting = [](const std::shared_ptr<vesk::model::Setting>& setting) {
            Vesk::setSetting(setting);
            Vesk::saveSetting();
        };
    }
    auto dialog = std::make_shared<common::VolumeSettingDialog>(project, std::move(options));
    popUps->addPopUp(dialog);
    dialog->open();
}

void Adventure::onHomeButtonTriggered()
{
    // Story::onSelect() sets the matching flag on the parameter while the first story is
    // compulsory.
    if (disableExitButton_) {
        return;
    }
    auto dialog = std::make_shared<common::YesNoDialog>(assets_->getProject(common::Projects::POPUP().id),
                                                        HOME_QUESTION);
    common::showPopUp(engine::PopUpManager::current(), dialog, guarded<int>([](Adventure& self, int result) {
                          if (result != common::PopUpDialogBase::RESULT_YES) {
                              return;
                          }
                          // Cleared before HOME goes out, so that the screen opened next does not
                          // pick up a parameter meant for the story.
                          if (self.args_) {
                              self.args_->clearParameter();
                          }
                          self.dispatchEventWith(HOME);
                      }));
}

} // namespace vesk::adventure
