/*
 * Drives a control from a sprite-animation player made by an installed factory. Taps arrive as
 * part names in onButtonTriggered, which either starts closing or looks the part up in partsConfig
 * for its sound and its event or call. Closing plays an optional label and ends in
 * onCloseAnimationEnd, which reports, detaches and disposes. The services must be installed before
 * a control is initialized, and isClosing makes closing a one-time step.
 */
#include "vesk/common/display/SspjBasedControl.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/Stage.hpp"
#include "vesk/common/utils/SoundManager.hpp"

namespace vesk::common {

namespace {

// One instance shared by all controls, constructed on first use, so it does not depend on the
// order in which static objects are initialized.
SspjBasedControl::Services& installed()
{
    static SspjBasedControl::Services services;
    return services;
}

} // namespace

void SspjBasedControl::installServices(Services services)
{
    installed() = std::move(services);
}

const SspjBasedControl::Services& SspjBasedControl::services()
{
    return installed();
}

SspjBasedControl::SspjBasedControl(ProjectPtr project) : project(std::move(project))
{
    setUseThemeStyle(false);
    setSize(engine::Stage::DESIGN_WIDTH, engine::Stage::DESIGN_HEIGHT);
}

SspjBasedControl::~SspjBasedControl() = default;

void SspjBasedControl::initialize()
{
    buildPlayer();
    startPlayer();
}

void SspjBasedControl::buildPlayer()
{
    const auto& make = services().makePlayer;
    if (!make) {
        throw engine::Error("SspjBasedControl: no player factory installed");
    }
    player = make(project);
    if (!player) {
        throw engine::Error("SspjBasedControl: the player factory made no player");
    }
    // The parts table is shared with the player rather than rebuilt for it, and it is handed over
    // before startPlayer runs.
    player->setParts(partsConfig);
    addChild(player->display());
    // The callback captures this, so the subscription is kept in a member that dispose resets.
    partTriggered_ =
        player->onPartTriggered([this](const std::string& partName) { onButtonTriggered(partName); });
}

void SspjBasedControl::startPlayer()
{
    player->start({}, {});
    player->setIsRepeatMode(false);
    player->play();
}

void SspjBasedControl::playSound(const std::string& id)
{
    SoundManager::instance().playSE(id, true);
}

void SspjBasedControl::playPartSound(const ControlPart& part)
{
    // True plays the done sound, false the cancel sound, and a string its own id. Any other
    // alternative stays silent.
    if (const bool* decide = std::get_if<bool>(&part.se)) {
        playSound(*decide ? SoundManager::SE_DONE : SoundManager::SE_CANCEL);
    } else if (const auto* id = std::get_if<std::string>(&part.se)) {
        playSound(*id);
    }
}

void SspjBasedControl::playPartSound(const std::string& partName) const
{
    if (const auto found = partsConfig->find(partName); found != partsConfig->end()) {
        playPartSound(found->second);
    }
}

void SspjBasedControl::onButtonTriggered(const std::string& partName)
{
    if (isClosing) {
        return;
    }
    // Checked before the table, so the close button needs no entry there and plays closingSE
    // instead of a part sound.
    if (closeButtonName && partName == *closeButtonName) {
        startClosing();
        return;
    }
    const auto found = partsConfig->find(partName);
    if (found == partsConfig->end()) {
        return;
    }
    // The handlers below may close and dispose the control.
    const ControlPart part = found->second;
    playPartSound(part);
    // A tap during a running animation has already been heard, but it triggers nothing further.
    if (player && player->isPlaying()) {
        return;
    }
    // A string is dispatched as an event type, a callback gets the part name, and an empty
    // callback is skipped.
    if (const auto* type = std::get_if<std::string>(&part.event)) {
        dispatchEventWith(*type);
    } else if (const auto* call = std::get_if<ControlPart::PartCallback>(&part.event); call && *call) {
        (*call)(partName);
    }
}

void SspjBasedControl::startClosing()
{
    if (isClosing) {
        return;
    }
    // Set before the sound and animation, so a second tap during the closing label is ignored.
    isClosing = true;
    if (closingSE && !closingSE->empty()) {
        playSound(*closingSE);
    }
    // With no label, an empty one or no player there is no animation to wait for, and the control
    // ends at once.
    if (closingLabel && !closingLabel->empty() && player) {
        player->playLabel(*closingLabel, guarded([](SspjBasedControl& self) { self.onCloseAnimationEnd(); }));
        return;
    }
    onCloseAnimationEnd();
}

void SspjBasedControl::onCloseAnimationEnd()
{
    // A "closed" handler may drop the last owner of the control.
    const auto self = weak_from_this().lock();
    dispatchEventWith(CLOSED);
    removeFromParent(true);
    dispose();
}

engine::ScheduleGroup& SspjBasedControl::schedule()
{
    // The group is made on first use, so a control that schedules nothing needs no juggler.
    if (!group_) {
        engine::Juggler* juggler = services().juggler;
        if (juggler == nullptr) {
            throw engine::Error("SspjBasedControl: no frame scheduler installed");
        }
        group_.emplace(*juggler);
    }
    return *group_;
}

std::function<void()> SspjBasedControl::guarded(std::function<void(SspjBasedControl&)> callback)
{
    // The weak pointer keeps a pending callback from prolonging the control's life. Call this only
    // once a shared_ptr owns the control: in a constructor weak_from_this is empty, and the
    // callback would never run.
    return [weak = std::weak_ptr<engine::DisplayObject>(weak_from_this()), callback = std::move(callback)] {
        const auto alive = weak.lock();
        if (alive && !alive->disposed()) {
            callback(static_cast<SspjBasedControl&>(*alive));
        }
    };
}

void SspjBasedControl::dispose()
{
    if (disposed()) {
        return;
    }
    // Delayed calls and part events are cut off first, so none arrives while the display and
    // player are being torn down.
    group_.reset();
    partTriggered_.reset();
    // The base disposes the display children, the player's display among them.
    Component::dispose();
    if (player) {
        player->dispose();
    }
    player.reset();
    project.reset();
}

} // namespace vesk::common
