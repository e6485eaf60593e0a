/*
 * Ties the buttons of the sort anime to result codes and plays its opening once. A tap is looked
 * up by part name in partsConfig, and the code found there sets both the result and the sound
 * before closing starts.
 */
#include "vesk/common/display/dialog/SortDialog.hpp"

#include "vesk/common/utils/SoundManager.hpp"

namespace vesk::common {

namespace {

constexpr const char* kOpenLabel = "sort_start";
constexpr const char* kNormalLabel = "sort_normal";

} // namespace

SortDialog::SortDialog(ProjectPtr project) : SspjBasedControl(std::move(project))
{
    auto& parts = *partsConfig;
    parts["sort_close_btn"] = ControlPart::button(RESULT_CANCEL);
    parts["sort_rare_btn"] = ControlPart::button(RESULT_RARITY);
    parts["sort_fav_btn"] = ControlPart::button(RESULT_FAVORITE);
    parts["sort_obtaining_btn"] = ControlPart::button(RESULT_DATE);
    closeButtonName = "sort_close_btn";
    closingLabel = kNormalLabel;
    // onButtonTriggered plays the sound for the choice itself, so closing is given none of its
    // own.
    closingSE.reset();
}

void SortDialog::startPlayer()
{
    player->setIsAutoPlay(false);
    player->start({}, animeName);
    player->layoutAtCenter();
    player->setIsRepeatMode(false);
}

void SortDialog::draw()
{
    SspjBasedControl::draw();
    // The opening waits for a draw that has a player, and later draws do not restart it.
    if (!firstDraw_ || !player) {
        return;
    }
    firstDraw_ = false;
    // The opening, up to and including the frame of "sort_normal".
    player->playLabel2Label(kOpenLabel, kNormalLabel, nullptr, 0, 1);
}

void SortDialog::onButtonTriggered(const std::string& partName)
{
    if (isClosing) {
        return;
    }
    const auto found = partsConfig->find(partName);
    // An unknown part, or one without a code, leaves the dialog open and the result unchanged.
    if (found == partsConfig->end() || !found->second.resultCode) {
        return;
    }
    result = *found->second.resultCode;
    playSound(result == RESULT_CANCEL ? SoundManager::SE_CANCEL : SoundManager::SE_DONE);
    startClosing();
}

} // namespace vesk::common
