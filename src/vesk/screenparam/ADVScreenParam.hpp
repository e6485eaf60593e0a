#pragma once
// What the story player needs to play one scenario: the scenes already read, the key items its
// locked choices ask for, where to return, and the player's stock of those key items.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::data {
class CmddStorySceneStatus;
class CmddStoryCharacterKey;
} // namespace vesk::data

namespace vesk::screenparam {

class ADVScreenParam {
public:
    using SceneList = std::vector<std::shared_ptr<data::CmddStorySceneStatus>>;
    using KeyList = std::vector<std::shared_ptr<data::CmddStoryCharacterKey>>;

    // A list given as none becomes an empty list.
    ADVScreenParam(std::string scenarioId, std::optional<SceneList> sceneList, std::optional<KeyList> keyList,
                   std::string returnLink);

    std::string scenarioId;
    SceneList sceneList;
    KeyList keyList;
    // URN of the story-list state to return to, or empty.
    std::string returnLink;
    bool disableExitButton = false;
    // Key item id to the number of that item the player owns.
    std::map<std::uint32_t, std::int32_t> keyStockDic;
};

} // namespace vesk::screenparam
