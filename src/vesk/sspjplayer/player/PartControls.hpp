#pragma once
// Makes the button and check-box objects of a part player from its configuration.

#include <memory>

namespace vesk::engine {
class DisplayObject;
class Texture;
} // namespace vesk::engine

namespace vesk::sspjplayer {

class PartAnimePlayer;

[[nodiscard]] std::shared_ptr<engine::DisplayObject>
makeButtonObject(PartAnimePlayer& partPlayer, const std::shared_ptr<engine::Texture>& cellTexture);
[[nodiscard]] std::shared_ptr<engine::DisplayObject>
makeCheckBoxObject(PartAnimePlayer& partPlayer, const std::shared_ptr<engine::Texture>& cellTexture);

} // namespace vesk::sspjplayer
