/*
 * Looks up the display name and counting word of an item category in one table, with a fallback
 * for numbers outside it.
 */
#include "vesk/data/enumerate/ItemCategory.hpp"

#include <array>

namespace vesk::data {
namespace {

struct Entry {
    std::string_view name;
    std::string_view unit;
};

// The order is the lookup: category n sits at index n - 1, so 4 finds the キー row.
constexpr std::array<Entry, 14> ENTRIES{{
    {"JEWEL", "個"},
    {"GOLD", "G"},
    {"FRIEND_POINT", "Pt"},
    {"キー", "本"},
    {"スイーツ", "個"},
    {"ガチャアイテム", "個"},
    {"回復アイテム", "個"},
    {"EXTENSION", "個"},
    {"お得セット", "個"},
    {"おたすけアイテム", "個"},
    {"衣装", "着"},
    {"衣装セット", "着"},
    {"スチル", "枚"},
    {"カード", "枚"},
}};

const Entry* entry(std::int64_t category)
{
    // The bound 14 must follow the table's size.
    return category >= 1 && category <= 14 ? &ENTRIES[static_cast<std::size_t>(category - 1)] : nullptr;
}

} // namespace

std::string_view itemCategoryName(std::int64_t category)
{
    const Entry* found = entry(category);
    return found ? found->name : "エラー";
}

std::string_view itemCategoryUnit(std::int64_t category)
{
    const Entry* found = entry(category);
    return found ? found->unit : "個";
}

} // namespace vesk::data
