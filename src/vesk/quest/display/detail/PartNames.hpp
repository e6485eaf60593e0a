#pragma once
// Names of the parts of a pack that lie below a named part, filtered by a text in their names.

#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/Part.hpp"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vesk::quest::detail {

// In the pack's part order; empty when the pack has no part of that name.
inline std::vector<std::string> partNamesBelow(const sspjplayer::AnimePack& pack, const std::string& ancestor,
                                               std::string_view contains)
{
    std::unordered_map<int, int> parentOf;
    int ancestorIndex = -1;
    for (const auto& part : pack.parts()) {
        parentOf[part->arrayIndex()] = part->parentIndex();
        if (part->name() == ancestor) {
            ancestorIndex = part->arrayIndex();
        }
    }
    std::vector<std::string> names;
    if (ancestorIndex < 0) {
        return names;
    }
    for (const auto& part : pack.parts()) {
        if (part->name().find(contains) == std::string::npos) {
            continue;
        }
        for (int up = part->parentIndex(); up >= 0; up = parentOf.count(up) != 0 ? parentOf[up] : -1) {
            if (up == ancestorIndex) {
                names.push_back(part->name());
                break;
            }
        }
    }
    return names;
}

} // namespace vesk::quest::detail
