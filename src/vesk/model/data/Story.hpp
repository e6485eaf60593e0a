#pragma once
// An entry of the gallery's chapter list with its button art. Unrelated to the story player's
// screen of the same name, which lives in its own namespace.

#include <cstdint>
#include <string>

namespace vesk::model {

class Story {
public:
    Story(std::int32_t id, std::string listItemCellMapName, std::string listItemTexture, bool isNew)
        : id(id), listItemCellMapName(std::move(listItemCellMapName)),
          listItemTexture(std::move(listItemTexture)), isNew(isNew)
    {
    }

    // Chapter id.
    std::int32_t id;
    std::string listItemCellMapName;
    std::string listItemTexture;
    bool isNew;
};

} // namespace vesk::model
