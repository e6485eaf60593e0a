/*
 * Looks up a story category's name and link word in one table. An unknown number gets a
 * placeholder name but makes the link word lookup throw.
 */
#include "vesk/data/enumerate/StoryCategory.hpp"

#include "engine/app/ArgumentError.hpp"

#include <array>
#include <string>

namespace vesk::data {
namespace {

struct Entry {
    std::string_view name;
    std::string_view urnWord;
};

// Category n is row n - 1, so 3 gives 衣装 and cloths.
constexpr std::array<Entry, 4> ENTRIES{
    {{"本編", "main"}, {"スペシャル", "special"}, {"衣装", "cloths"}, {"カード", "card"}}};

// Returns null out of range, leaving each caller to choose its own response.
const Entry* entry(std::int64_t category)
{
    return category >= 1 && category <= 4 ? &ENTRIES[static_cast<std::size_t>(category - 1)] : nullptr;
}

} // namespace

std::string_view storyCategoryName(std::int64_t category)
{
    const Entry* found = entry(category);
    return found ? found->name : "(不明)";
}

std::string_view storyCategoryUrnWord(std::int64_t category)
{
    const Entry* found = entry(category);
    if (found == nullptr) {
        throw engine::ArgumentError("Unknown story category: " + std::to_string(category));
    }
    return found->urnWord;
}

} // namespace vesk::data
