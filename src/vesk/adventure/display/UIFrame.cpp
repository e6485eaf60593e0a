/*
 * Builds the reading HUD and turns its touches into events and switch changes. initialize()
 * creates the text box, the typing, the prompt and the animation, then plays the opening; input is
 * connected when that ends, and INITIALIZED follows. From then on isMenuOpen_ decides whether a
 * touch may advance the story, while two flags, one for typing and one for stage transitions,
 * together decide whether the prompt runs. The skip and automatic play switches live in the shared
 * setting, so a change made here is seen by its other holders at once.
 */
#include "vesk/adventure/display/UIFrame.hpp"

#include "vesk/adventure/Adventure.hpp"
#include "vesk/adventure/display/ProgressiveText.hpp"
#include "vesk/adventure/display/Prompt.hpp"
#include "vesk/adventure/display/detail/StoryTextFormat.hpp"
#include "vesk/sspjplayer/player/CheckBox.hpp"
#include "vesk/sspjplayer/player/CheckBoxEventArgs.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/display/GlowFilter.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/ScrollText.hpp"

#include <array>

namespace vesk::adventure::display {
namespace {

constexpr int kAndroid = 3;
constexpr const char* kSe = "se";

// The buttons and their sounds: true the decide sound, false the cancel sound.
struct ButtonEntry {
    const char* name;
    bool se;
};
constexpr std::array<ButtonEntry, 7> kButtons{{{UIFrame::MENU_PART, true},
                                               {UIFrame::CLOSE_PART, false},
                                               {UIFrame::SKIP_PART, true},
                                               {UIFrame::VOLUME_PART, true},
                                               {UIFrame::HISTORY_PART, true},
                                               {UIFrame::AUTOMATIC_PART, true},
                                               {UIFrame::HOME_PART, true}}};

engine::TextFormat speakerFormat()
{
    engine::TextFormat format;
    format.size = 24;
    format.bold = true;
    format.color = 0x333333;
    return format;
}

} // namespace

UIFrame::UIFrame(std::shared_ptr<sspjplayer::Project> project, std::shared_ptr<model::AdvSetting> setting,
                 Options options)
    : project_(std::move(project)), setting_(std::move(setting)), options_(std::move(options))
{
    // No automatic layout: the children keep the coordinates that initialize() gives them.
    engine::GroupLayout layout;
    layout.type = engine::GroupLayout::Type::None;
    setLayout(layout);
}

// Defined here because the header only declares ProgressiveText, and a unique_ptr needs the
// complete type to destroy it.
UIFrame::~UIFrame() = default;

// Describes the animation's parts by name. The button entries have to be added before the two
// visibility changes below, which look a button up and dereference it: a name not yet in the table
// would yield a null pointer.
std::shared_ptr<sspjplayer::PartConfigTable> UIFrame::partTable() const
{
    auto table = std::make_shared<sspjplayer::PartConfigTable>();
    for (const auto& button : kButtons) {
        auto part = std::make_shared<sspjplayer::PartConfig>();
        part->objectType = "button";
        // Stored as a bool, the type onButtonTriggered() asks for; with another type its cast
        // gives null and no sound plays.
        part->extras[kSe] = button.se;
        (*table)[button.name] = std::move(part);
    }
    if (options_.osType == kAndroid) {
        (*table)[HISTORY_PART]->visible = false;
    }
    if (options_.disableExitButton) {
        (*table)[HOME_PART]->visible = false;
    }
    auto check = std::make_shared<sspjplayer::PartConfig>();
    check->objectType = "checkbox";
    check->checkedCell = SKIP_CHECKED_CELL;
    // The box starts from the saved switch; later changes travel the other way, through
    // onCheckBoxChanged().
    check->checked = setting_->skipRead;
    (*table)[SKIP_CHECK_PART] = std::move(check);
    // The check box is given this cell as its checkedCell, and the part of the same name is
    // hidden.
    auto hidden = std::make_shared<sspjplayer::PartConfig>();
    hidden->visible = false;
    (*table)[SKIP_CHECKED_CELL] = std::move(hidden);
    auto dialogue = std::make_shared<sspjplayer::PartConfig>();
    dialogue->visible = true;
    dialogue->touchable = true;
    (*table)[DIALOGUE_PART] = std::move(dialogue);
    return table;
}

void UIFrame::initialize()
{
    engine::LayoutGroup::initialize();
    speakerField_ = std::make_shared<engine::TextField>(205, 40, "", speakerFormat());
    speakerField_->setX(0);
    speakerField_->setY(840);
    speakerField_->setFilter(std::make_shared<engine::GlowFilter>(
        engine::GlowFilter::Options{.color = 0xFFFFFF, .alpha = 1, .blurX = 4, .blurY = 4, .strength = 2}));
    textBox_ = std::make_shared<engine::ScrollText>();
    textBox_->setTextFormat(detail::storyTextFormat(28));
    textBox_->setSize(604, 144);
    textBox_->setX(8);
    textBox_->setY(892);
    // The typing works on the text box by reference, so the box has to exist first and must not be
    // replaced while the typing lives.
    progressiveText_ = std::make_unique<ProgressiveText>(*textBox_, *options_.context.juggler);
    prompt_ = std::make_shared<Prompt>(project_, options_.context);
    prompt_->initialize();
    prompt_->setX(570);
    prompt_->setY(1052);

    // The table stays in parts_ after the player receives it: redraw() changes the dialogue
    // entry's visibility there, and onButtonTriggered() reads the sounds from it.
    parts_ = partTable();
    player_ = std::make_shared<sspjplayer::AnimePlayer>(project_, options_.context, true);
    player_->setConfig({parts_});
    player_->setIsRepeatMode(false);
    player_->setDropFrameEnabled(false);
    player_->start({}, ANIME_NAME);
    // A touch anywhere on the frame is a touch of the frame's part.
    if (const auto frame = player_->getPartByName(DIALOGUE_PART)) {
        frame->setTouchGroup(true);
    }
    sspjplayer::AnimePlayer::layoutAtCenter(*player_);
    // The animation is added first, so that the text, the name and the prompt lie over it.
    addChild(player_);
    addChild(textBox_);
    addChild(speakerField_);
    addChild(prompt_);
    player_->playLabel2Label(
        START_LABEL, NORMAL_LABEL, [this] { onInitialAnimationEnd(); }, 0, 1);
}

void UIFrame::onInitialAnimationEnd()
{
    // A second call would register each listener twice, and one tap would then count as two.
    if (listening_ || !player_) {
        return;
    }
    listening_ = true;
    listeners_.add(player_->addEventListener(sspjplayer::AnimePlayer::PART_TOUCH, [this](engine::Event& e) {
        if (const auto* name = e.dataAs<std::string>()) {
            onPartTouched(*name);
        }
    }));
    listeners_.add(
        player_->addEventListener(sspjplayer::AnimePlayer::PART_TRIGGERED, [this](engine::Event& e) {
            if (const auto* name = e.dataAs<std::string>()) {
                onButtonTriggered(*name);
            }
        }));
    listeners_.add(player_->addEventListener(sspjplayer::AnimePlayer::PART_CHANGE, [this](engine::Event& e) {
        if (const auto* args = e.dataAs<sspjplayer::CheckBoxEventArgs>()) {
            onCheckBoxChanged(args->partName(), args->checked());
        }
    }));
    listeners_.add(textBox_->addEventListener(engine::TouchEvent::TOUCH,
                                              [this](engine::Event& e) { onTextBoxTouched(e); }));
    listeners_.add(progressiveText_->addEventListener(ProgressiveText::CHANGE, [this](engine::Event&) {
        isTextAnimating_ = true;
        refreshPrompt();
    }));
    listeners_.add(progressiveText_->addEventListener(ProgressiveText::COMPLETE, [this](engine::Event&) {
        isTextAnimating_ = false;
        refreshPrompt();
    }));
    // The touch that hides or shows the HUD is heard on the parent, which is looked up only now:
    // without a parent when the opening ends, that gesture is not connected.
    if (const auto screen = parent()) {
        listeners_.add(
            screen->addEventListener(engine::TouchEvent::TOUCH, [this](engine::Event& e) { onTouch(e); }));
    }
    dispatchEventWith(INITIALIZED);
}

const std::string& UIFrame::speakerName() const
{
    return speakerField_->text();
}

void UIFrame::setSpeakerName(const std::string& name)
{
    speakerField_->setText(name);
}

void UIFrame::setLogText(const std::string& text)
{
    // Both conditions are needed: with the switch on, an unread scene is still typed out, and so
    // is a scene for which no callback was given.
    const bool skipping =
        setting_->skipRead && options_.isCurrentSceneAlreadyRead && options_.isCurrentSceneAlreadyRead();
    if (!skipping) {
        progressiveText_->restart(text);
        return;
    }
    // A typing still running from the paragraph before stops here, as if it had completed.
    progressiveText_->showWhole(text);
    isTextAnimating_ = false;
    refreshPrompt();
}

void UIFrame::setLogTextVisible(bool visible)
{
    textBox_->setVisible(visible);
}

void UIFrame::redraw(bool visible)
{
    // Tolerates a call before initialize(), when there is neither a table nor a player.
    if (parts_) {
        if (const auto found = parts_->find(DIALOGUE_PART); found != parts_->end()) {
            found->second->visible = visible;
        }
    }
    if (player_) {
        player_->redrawCurrentFrame();
    }
}

void UIFrame::onTransitionChange(int count)
{
    // Going from 2 running transitions to 1 keeps the prompt stopped; at 0 it may start, provided
    // the typing has ended too.
    isTransitionAnimating_ = count > 0;
    refreshPrompt();
}

// Needs the prompt that initialize() creates. It starts only when both flags are down, so either
// of them alone holds it back.
void UIFrame::refreshPrompt()
{
    if (isTextAnimating_ || isTransitionAnimating_) {
        prompt_->stop();
    } else {
        prompt_->start();
    }
}

// Plays the button's sound, then acts on its name. The menu button toggles; volume, history and
// automatic play also close the menu, whereas skip and home leave it as it is.
void UIFrame::onButtonTriggered(const std::string& partName)
{
    if (const auto found = parts_->find(partName); found != parts_->end()) {
        const auto se = found->second->extras.find(kSe);
        if (se != found->second->extras.end()) {
            if (const auto* decide = std::any_cast<bool>(&se->second)) {
                Adventure::playSE(*decide);
            }
        }
    }
    const std::string part = partName;
    if (part == MENU_PART) {
        if (isMenuOpen_) {
            closeMenu();
        } else {
            openMenu();
        }
    } else if (part == CLOSE_PART) {
        closeMenu();
    } else if (part == SKIP_PART) {
        flipSkipCheckBox();
    } else if (part == VOLUME_PART) {
        dispatchEventWith(SOUND_BUTTON);
        closeMenu();
    } else if (part == HISTORY_PART) {
        dispatchEventWith(LOG_BUTTON);
        closeMenu();
    } else if (part == AUTOMATIC_PART) {
        dispatchEventWith(AUTO_BUTTON);
        // Read-skip and automatic play are not meant to run together. The switch is turned off
        // through the check box, so that the picture and the setting agree; skipRead itself is
        // written in onCheckBoxChanged().
        if (setting_->skipRead) {
            flipSkipCheckBox();
        }
        setting_->autoPlay = true;
        showNotice(AUTO_PLAY_STARTED);
        closeMenu();
    } else if (part == HOME_PART) {
        dispatchEventWith(HOME_BUTTON);
    }
}

void UIFrame::openMenu()
{
    player_->playLabel(MENU_OPEN_LABEL);
    // Set as soon as the opening label starts, so touches already stop advancing the story while
    // the menu slides in.
    isMenuOpen_ = true;
    // Opening the menu ends automatic play, and the reader has to choose it again to resume.
    if (setting_->autoPlay) {
        setting_->autoPlay = false;
        showNotice(AUTO_PLAY_ENDED);
    }
    dispatchEventWith(MENU_OPEN);
}

void UIFrame::closeMenu()
{
    // The flag drops at once, but MENU_CLOSE is sent only after the closing label has played and
    // the animation is back on its normal frame.
    isMenuOpen_ = false;
    player_->playLabel(MENU_CLOSE_LABEL, [this] {
        player_->playLabel2Label(NORMAL_LABEL, NORMAL_LABEL, nullptr, 0, 1);
        dispatchEventWith(MENU_CLOSE);
    });
}

// The notice has no field of its own: it takes the place of the paragraph in the text box.
void UIFrame::showNotice(const std::string& text)
{
    progressiveText_->showWhole(text);
}

// Searches the player's parts for the skip check box and inverts it; if no such part is present,
// nothing changes.
void UIFrame::flipSkipCheckBox()
{
    for (const auto& part : player_->partPlayers()) {
        const auto* partPlayer = dynamic_cast<sspjplayer::PartAnimePlayer*>(part.get());
        if (partPlayer == nullptr || partPlayer->partName() != SKIP_CHECK_PART) {
            continue;
        }
        if (const auto box = std::dynamic_pointer_cast<sspjplayer::CheckBox>(partPlayer->object())) {
            box->setIsSelected(!box->isSelected());
            return;
        }
    }
}

void UIFrame::onCheckBoxChanged(const std::string& partName, bool checked)
{
    if (partName == SKIP_CHECK_PART) {
        setting_->skipRead = checked;
    }
}

void UIFrame::onPartTouched(const std::string& partName)
{
    if (!isMenuOpen_ && partName == DIALOGUE_PART) {
        dispatchEventWith(NEXT);
    }
}

// Reacts only to the start of a touch, so one tap counts once. While the text is still being typed
// the first tap completes it, and the next tap sends NEXT.
void UIFrame::onTextBoxTouched(engine::Event& event)
{
    const auto* touch = dynamic_cast<engine::TouchEvent*>(&event);
    if (touch == nullptr || isMenuOpen_ || touch->touch(*textBox_, engine::TouchPhase::Began) == nullptr) {
        return;
    }
    if (progressiveText_->isCompleted()) {
        dispatchEventWith(NEXT);
    } else {
        progressiveText_->flush();
    }
}

// A touch beside the HUD hides the name, the text and the dialogue frame, and another brings them
// back. It is ignored during read-skip, automatic play or an open menu.
void UIFrame::onTouch(engine::Event& event)
{
    const auto* touchEvent = dynamic_cast<engine::TouchEvent*>(&event);
    if (touchEvent == nullptr || setting_->skipRead || setting_->autoPlay || isMenuOpen_) {
        return;
    }
    const auto screen = parent();
    const engine::Touch* touch = screen ? touchEvent->touch(*screen, engine::TouchPhase::Began) : nullptr;
    // The listener sits on the parent, so touches on the HUD's own pieces are sorted out here.
    if (touch == nullptr || touch->isTouching(*player_) || touch->isTouching(*speakerField_) ||
        touch->isTouching(*textBox_)) {
        return;
    }
    // The text box's current visibility decides the direction for all the pieces.
    const bool show = !textBox_->visible();
    speakerField_->setVisible(show);
    textBox_->setVisible(show);
    redraw(show);
    // Showing undoes what hiding did: resume() answers pause(), and popVisibility() answers
    // pushVisibility(), so a change to one branch needs its counterpart in the other.
    if (show) {
        progressiveText_->resume();
        prompt_->popVisibility();
    } else {
        progressiveText_->pause();
        prompt_->pushVisibility(false);
    }
}

void UIFrame::dispose()
{
    // Listeners go first, so that stopping the typing and the player cannot call back into the
    // frame. The null checks cover a frame disposed before initialize().
    listeners_.clear();
    if (progressiveText_) {
        progressiveText_->cancel();
    }
    if (player_) {
        player_->dispose();
    }
    engine::LayoutGroup::dispose();
}

} // namespace vesk::adventure::display
