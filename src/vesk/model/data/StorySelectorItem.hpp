#pragma once
// An entry of the story menu's main chapter list.

#include <cstdint>
#include <string>

namespace vesk::model {

class StorySelectorItem {
public:
    StorySelectorItem(std::int32_t id, std::string listItemTexture, bool isNew)
        : id(id), listItemTexture(std::move(listItemTexture)), isNew(isNew)
    {
    }

    // Chapter id.
    std::int32_t id;
    std::string listItemTexture;
    bool isNew;
};

} // namespace vesk::model
