#pragma once
// What a part player is made from: the pack, the part, the pack's cell maps by map id, the owning
// player, the parent part's player and the part's configuration record.

#include <memory>
#include <vector>

namespace vesk::sspjplayer {

class AnimePack;
class AnimePlayer;
class CellMap;
class Part;
class PartAnimePlayerBase;
struct PartConfig;

struct PartAnimePlayerParams {
    std::shared_ptr<AnimePack> animePack;
    std::shared_ptr<Part> part;
    std::vector<std::shared_ptr<CellMap>> cellMaps;
    AnimePlayer* rootPlayer = nullptr;
    PartAnimePlayerBase* parentPlayer = nullptr;
    std::shared_ptr<PartConfig> config;
};

} // namespace vesk::sspjplayer
