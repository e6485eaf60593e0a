/*
 * Finds a hex kind by its id through a table of pointers to the shared constants, so a result can
 * be compared by identity.
 */
#include "vesk/quest/data/hex/HexType.hpp"

#include "engine/app/ArgumentError.hpp"

#include <unordered_map>

namespace vesk::quest {
namespace {

// Built from VALUES on the first call and kept; were two kinds to share an id, emplace would keep
// the earlier.
const std::unordered_map<int, const HexType*>& byId()
{
    static const std::unordered_map<int, const HexType*> table = [] {
        std::unordered_map<int, const HexType*> built;
        for (const HexType* type : HexType::VALUES) {
            built.emplace(type->id(), type);
        }
        return built;
    }();
    return table;
}

} // namespace

const HexType& HexType::getById(int id)
{
    const auto found = byId().find(id);
    if (found == byId().end()) {
        throw engine::ArgumentError("Unknown id: " + std::to_string(id));
    }
    return *found->second;
}

std::string HexType::toString() const
{
    return "HexType(" + std::to_string(id_) + ")";
}

} // namespace vesk::quest
