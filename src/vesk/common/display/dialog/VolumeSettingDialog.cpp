/*
 * Runs a panel through an opening animation, a stage with live controls and a closing animation,
 * all inside one player. When the opening ends, parts of the animation are swapped for a button
 * and sliders, and each part is remembered with its child index so that restoreParts can undo the
 * swap before the closing plays. Slider values reach the shared setting on release for music and
 * effects, and for every existing slider in onClosed, which then saves, applies and reports the
 * setting and disposes the panel.
 */
#include "vesk/common/display/dialog/VolumeSettingDialog.hpp"

#include "vesk/common/display/dialog/SoundSlider.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/sspjplayer/data/Cell.hpp"
#include "vesk/sspjplayer/data/Project.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"
#include "engine/ui/Button.hpp"

#include <cmath>

namespace vesk::common {

namespace {

// The `on` part gives its place to a slider and can come back; the `off` part is removed for good.
struct SliderParts {
    const char* on;
    const char* off;
};

// Voice, music, effects.
constexpr std::array<SliderParts, 3> kSliderParts{{
    {"adventure_volume_on", "adventure_volume_off"},
    {"adventure_volume_on_1", "adventure_volume_off_1"},
    {"adventure_volume_on_1_1", "adventure_volume_off_1_1"},
}};
constexpr const char* kThumbCell = "adventure_volume_slide";
// All three sliders take their track picture and alignment from this one cell, whichever part they
// replace.
constexpr const char* kTrackCell = "adventure_volume_on";

// The enum order Voice 0, Bgm 1, Se 2 indexes kSliderParts and the slider arrays, so all of them
// must keep the same order.
std::size_t slot(VolumeSettingDialog::Volume volume)
{
    return static_cast<std::size_t>(volume);
}

// Returns a reference, so the same choice of field serves for reading and for writing.
double& volumeOf(model::Setting& setting, VolumeSettingDialog::Volume volume)
{
    switch (volume) {
    case VolumeSettingDialog::Volume::Voice:
        return setting.voiceVolume;
    case VolumeSettingDialog::Volume::Bgm:
        return setting.bgmVolume;
    case VolumeSettingDialog::Volume::Se:
        break;
    }
    return setting.seVolume;
}

// The slider's value as a volume, to four places, so an untouched slider gives back the volume
// it was set to.
double volumeFrom(const SoundSlider& slider)
{
    // A volume of 0.7 is about 0.69999999 as a float; times 10000 it rounds to 7000, which gives
    // 0.7 again.
    return std::round(static_cast<double>(slider.value()) * 10000) / 10000;
}

// Moves the pivot so that the cell's top-left corner lands where the part draws it.
void alignToCell(engine::DisplayObject& control, const sspjplayer::Cell& cell)
{
    // The cell's pivot is a fraction from its centre with y pointing up. For a 200 x 40 cell,
    // pivot (0, 0) adds 100 and 20, the centre, while (-0.5, 0.5) adds nothing, the top-left
    // corner. The sum keeps the pivot the control already had, so this must run only once for each
    // control.
    const auto& region = cell.region();
    control.setPivot(control.pivotX() + static_cast<float>(region.width * (0.5 + cell.pivotX())),
                     control.pivotY() + static_cast<float>(region.height * (0.5 - cell.pivotY())));
}

} // namespace

VolumeSettingDialog::VolumeSettingDialog(std::shared_ptr<sspjplayer::Project> project, Options options)
    : project_(std::move(project)), setting_(std::move(options.setting)),
      saveSetting_(std::move(options.saveSetting))
{
    if (!setting_) {
        setting_ = SoundManager::instance().setting();
    }
    player_ = std::make_shared<sspjplayer::AnimePlayer>(project_, options.playerContext, true);
    player_->setIsRepeatMode(false);
    player_->setIsAutoPlay(false);
    player_->start(ANIME_PACK, ANIME_NAME);
    player_->pause();
    addChild(player_);
}

VolumeSettingDialog::~VolumeSettingDialog() = default;

const std::shared_ptr<SoundSlider>& VolumeSettingDialog::slider(Volume volume) const
{
    return sliders_.at(slot(volume));
}

void VolumeSettingDialog::open()
{
    // The listener is in place before the playing starts, and drops its handle first so that a
    // later END does not install the controls again.
    endListener_ = player_->addEventListener(sspjplayer::AnimePlayer::END, [this](engine::Event&) {
        endListener_.reset();
        installControls();
    });
    player_->playLabel2Label(OPEN_LABEL, CLOSE_LABEL, nullptr, 0, 0);
}

std::shared_ptr<sspjplayer::PartAnimePlayer> VolumeSettingDialog::requirePart(const std::string& name) const
{
    auto part = player_->getPartByName(name);
    if (!part) {
        throw engine::Error("part not found: " + name);
    }
    return part;
}

void VolumeSettingDialog::installControls()
{
    // The order here is close button, voice, music, effects; restoreParts depends on it and goes
    // backwards.
    installCloseButton();
    for (const Volume volume : {Volume::Voice, Volume::Bgm, Volume::Se}) {
        installSlider(volume);
    }
}

void VolumeSettingDialog::replacePart(Replacement& replacement,
                                      const std::shared_ptr<engine::DisplayObject>& control)
{
    // The index has to be read before the part leaves. If the four parts stand next to each other
    // from index 5, each one is at 5 when its turn comes, because the earlier ones are gone.
    replacement.index = player_->childIndex(*replacement.part).value_or(player_->numChildren());
    control->setPosition(replacement.part->x(), replacement.part->y());
    player_->removeChild(*replacement.part);
    player_->addChild(control);
    replacement.control = control;
}

void VolumeSettingDialog::installCloseButton()
{
    if (!closeReplacement_.part) {
        closeReplacement_.part = requirePart(CLOSE_PART);
    }
    const auto cell = project_->getCell(CELL_MAP, CLOSE_PART);
    // The button is made and aligned once, then reused if the controls are installed again.
    if (!closeButton_) {
        closeButton_ = std::make_shared<engine::Button>();
        if (cell->texture()) {
            closeButton_->setDefaultSkin(std::make_shared<engine::Image>(cell->texture()));
        }
        alignToCell(*closeButton_, *cell);
    }
    replacePart(closeReplacement_, closeButton_);
    closeListener_ = closeButton_->addEventListener(engine::Button::TRIGGERED,
                                                    [this](engine::Event&) { onCloseTriggered(); });
}

void VolumeSettingDialog::installSlider(Volume volume)
{
    const std::size_t i = slot(volume);
    Replacement& replacement = sliderReplacements_.at(i);
    if (!replacement.part) {
        replacement.part = requirePart(kSliderParts.at(i).on);
        // A missing `off` part is tolerated, while a missing `on` part throws.
        if (const auto off = player_->getPartByName(kSliderParts.at(i).off)) {
            off->removeFromParent(true);
        }
    }
    auto& slider = sliders_.at(i);
    if (!slider) {
        const auto track = project_->getCell(CELL_MAP, kTrackCell);
        const auto thumb = project_->getCell(CELL_MAP, kThumbCell);
        slider = std::make_shared<SoundSlider>(thumb->texture(), track->texture(), 0, 1);
        alignToCell(*slider, *track);
    }
    slider->setValue(static_cast<float>(volumeOf(*setting_, volume)));
    replacePart(replacement, slider);
    // Releasing the voice slider applies nothing; its value is read when the panel closes.
    if (volume != Volume::Voice) {
        sliderListeners_.at(i) = slider->addEventListener(
            engine::Slider::END_INTERACTION, [this, volume](engine::Event&) { onSliderReleased(volume); });
    }
}

void VolumeSettingDialog::onSliderReleased(Volume volume)
{
    volumeOf(*setting_, volume) = volumeFrom(*slider(volume));
    auto& sounds = SoundManager::instance();
    // The setting is handed over before the sound, so a changed effect volume can be heard at
    // once.
    sounds.setSetting(setting_);
    sounds.playSE(SoundManager::SE_DONE);
}

void VolumeSettingDialog::onCloseTriggered()
{
    SoundManager::instance().playSE(SoundManager::SE_CANCEL);
    closeListener_.reset();
    // close also restores the parts, for callers that reach it directly; after this call it finds
    // no controls left and skips them.
    restoreParts();
    close();
}

void VolumeSettingDialog::restoreParts()
{
    // In the reverse order of their removal, so each goes back to its own index.
    std::array<Replacement*, 4> all{&sliderReplacements_[2], &sliderReplacements_[1], &sliderReplacements_[0],
                                    &closeReplacement_};
    for (Replacement* replacement : all) {
        // No control means the part is still in place, as when the panel closes before its opening
        // has ended.
        if (!replacement->control) {
            continue;
        }
        // Removed but not disposed: onClosed still reads the sliders' values.
        replacement->control->removeFromParent();
        replacement->control.reset();
        // The index is capped at the child count, in case the player now holds fewer children.
        player_->addChildAt(replacement->part, std::min(replacement->index, player_->numChildren()));
    }
    for (auto& listener : sliderListeners_) {
        listener.reset();
    }
}

void VolumeSettingDialog::close()
{
    if (closing_ || disposed()) {
        return;
    }
    // Set before anything else, so a second close cannot start the closing again.
    closing_ = true;
    closeListener_.reset();
    restoreParts();
    endListener_ = player_->addEventListener(sspjplayer::AnimePlayer::END, [this](engine::Event&) {
        endListener_.reset();
        onClosed();
    });
    player_->playLabel(CLOSE_LABEL);
}

void VolumeSettingDialog::onClosed()
{
    for (const Volume volume : {Volume::Voice, Volume::Bgm, Volume::Se}) {
        // A slider that was never made leaves its stored volume as it was.
        if (const auto& shown = slider(volume)) {
            volumeOf(*setting_, volume) = volumeFrom(*shown);
        }
    }
    // Saving and applying come before the event, so its handlers run after the new volumes are
    // stored.
    if (saveSetting_) {
        saveSetting_(setting_);
    }
    SoundManager::instance().setSetting(setting_);
    // A "close" handler may drop the last owner of the panel.
    const auto self = weak_from_this().lock();
    dispatchEventWith(CLOSE, false, setting_);
    removeFromParent(true);
    // The removal or a handler may have disposed the panel already; this covers the remaining
    // case.
    if (!disposed()) {
        dispose();
    }
}

void VolumeSettingDialog::dispose()
{
    if (disposed()) {
        return;
    }
    endListener_.reset();
    closeListener_.reset();
    for (auto& listener : sliderListeners_) {
        listener.reset();
    }
    // The player disposes every part, in place or taken out, and the controls standing in.
    DisplayObjectContainer::dispose();
    // Controls taken out by restoreParts are no longer children of the player, so they are
    // disposed here; the check skips those already done.
    for (auto& slider : sliders_) {
        if (slider && !slider->disposed()) {
            slider->dispose();
        }
    }
    if (closeButton_ && !closeButton_->disposed()) {
        closeButton_->dispose();
    }
    project_.reset();
}

} // namespace vesk::common
