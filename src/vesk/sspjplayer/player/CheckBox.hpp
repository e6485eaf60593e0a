#pragma once
// The check object of a check-box part: the cell's look unchecked, the checked cell's look
// checked; every change after construction reports "partChange" through the animation player.

#include "engine/ui/ToggleButton.hpp"

#include <memory>

namespace vesk::engine {
class Texture;
}

namespace vesk::sspjplayer {

class PartAnimePlayer;

class CheckBox : public engine::ToggleButton {
public:
    // The selected texture may be null (the default look then shows in both states).
    CheckBox(PartAnimePlayer& partPlayer, const std::shared_ptr<engine::Texture>& defaultTexture,
             const std::shared_ptr<engine::Texture>& selectedTexture, bool isSelected = false);

    [[nodiscard]] std::shared_ptr<PartAnimePlayer> parentPlayer() const { return parentPlayer_.lock(); }
    void dispose() override;

private:
    std::weak_ptr<PartAnimePlayer> parentPlayer_;
    engine::ListenerHandle changeListener_;
};

} // namespace vesk::sspjplayer
