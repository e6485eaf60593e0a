/*
 * Builds a toggle with ready-made skins for each button state and forwards its later changes to
 * the root animation player, tagged with the part's name. The part is held weakly, so the box does
 * not keep its owner alive.
 */
#include "vesk/sspjplayer/player/CheckBox.hpp"

#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/CheckBoxEventArgs.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/display/Image.hpp"

namespace vesk::sspjplayer {

CheckBox::CheckBox(PartAnimePlayer& partPlayer, const std::shared_ptr<engine::Texture>& defaultTexture,
                   const std::shared_ptr<engine::Texture>& selectedTexture, bool isSelected)
    : parentPlayer_(std::static_pointer_cast<PartAnimePlayer>(partPlayer.weak_from_this().lock()))
{
    setUseThemeStyle(false);
    setPadding(0);
    const auto& checkedLook = selectedTexture ? selectedTexture : defaultTexture;
    // Skins take no touches, so the box stays the target of a touch while its skin changes.
    const auto skin = [](const std::shared_ptr<engine::Texture>& texture) {
        auto image = std::make_shared<engine::Image>(texture);
        image->setTouchable(false);
        return image;
    };
    for (const State state : {State::Up, State::Down, State::Disabled}) {
        setSkin(state, skin(defaultTexture));
        setSelectedSkin(state, skin(checkedLook));
    }
    // Set before the listener is added, so the starting state reports no change to the root
    // player.
    setIsSelected(isSelected);
    changeListener_ = addEventListener(CHANGE, [this](engine::Event&) {
        // A change that arrives after the part has gone or been disposed is dropped.
        const auto part = parentPlayer_.lock();
        if (!part || part->isDisposed()) {
            return;
        }
        if (const auto root = part->rootPlayerShared()) {
            root->firePartCheckBoxChangeEvent(CheckBoxEventArgs(part->partName(), this->isSelected()));
        }
    });
}

void CheckBox::dispose()
{
    // The listener goes first, so nothing that happens during the base class's dispose is reported
    // as a change.
    changeListener_.reset();
    parentPlayer_.reset();
    ToggleButton::dispose();
}

} // namespace vesk::sspjplayer
