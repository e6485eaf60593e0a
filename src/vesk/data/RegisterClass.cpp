/*
 * Indexes the class infos from detail::allClassInfos() by alias, name and number, and answers
 * lookups from those maps. The three lookups go through tables(), which fills the maps on first
 * use; registerClasses() just forces that step early. An unknown key gives nullptr.
 */
#include "vesk/data/RegisterClass.hpp"

#include "vesk/data/detail/ClassTable.hpp"

#include <unordered_map>

namespace vesk::data {
namespace {

struct Tables {
    // The keys are views, so the alias and name text must outlive the tables, which last until
    // program exit.
    std::unordered_map<std::string_view, const ClassInfo*> byAlias;
    std::unordered_map<std::string_view, const ClassInfo*> byName;
    std::unordered_map<int, const ClassInfo*> byCmd;
};

const Tables& tables()
{
    // A function-local static is built once even when threads race to the first call.
    static const Tables built = [] {
        Tables t;
        for (const ClassInfo* info : detail::allClassInfos()) {
            t.byAlias.emplace(info->alias, info);
            t.byName.emplace(info->name, info);
            t.byCmd.emplace(info->cmd, info);
        }
        return t;
    }();
    return built;
}

template <class Map, class Key>
const ClassInfo* find(const Map& map, const Key& key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

} // namespace

void RegisterClass::registerClasses()
{
    (void)tables();
}

const ClassInfo* RegisterClass::byAlias(std::string_view alias)
{
    return find(tables().byAlias, alias);
}

const ClassInfo* RegisterClass::byName(std::string_view name)
{
    return find(tables().byName, name);
}

const ClassInfo* RegisterClass::byCmd(int cmd)
{
    return find(tables().byCmd, cmd);
}

std::span<const ClassInfo* const> RegisterClass::all()
{
    return detail::allClassInfos();
}

bool isErrorResponse(int cmd)
{
    return cmd == 990101 || cmd == 990201 || cmd == 999001;
}

} // namespace vesk::data
