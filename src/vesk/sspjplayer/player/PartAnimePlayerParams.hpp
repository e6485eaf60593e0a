#pragma once
// What a part player is made from: the pack, the part, the pack's cell maps by map id, the owning
// player, the parent part's player, the part's configuration record and the slot of the owning
// player's draw states that the part player is to use (none: it keeps its own).

#include <memory>
#include <vector>

namespace vesk::sspjplayer {

class AnimePack;
class AnimePlayer;
class CellMap;
class Part;
class PartAnimePlayerBase;
struct PartConfig;
struct PartDrawState;

struct PartAnimePlayerParams {
    std::shared_ptr<AnimePack> animePack;
    std::shared_ptr<Part> part;
    std::vector<std::shared_ptr<CellMap>> cellMaps;
    AnimePlayer* rootPlayer = nullptr;
    PartAnimePlayerBase* parentPlayer = nullptr;
    std::shared_ptr<PartConfig> config;
    std::shared_ptr<PartDrawState> drawState;
};

} // namespace vesk::sspjplayer
