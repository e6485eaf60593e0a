/*
 * Maps shop categories to button parts and link words through one table, and link words back to
 * categories. Lookups by number throw on an unknown category, while the lookup by word returns
 * nullopt.
 */
#include "vesk/data/enumerate/ShopCategory.hpp"

#include "engine/app/ArgumentError.hpp"

#include <array>
#include <string>

namespace vesk::data {
namespace {

struct Entry {
    std::string_view buttonPart;
    std::string_view urnWord;
};

// Row n - 1 belongs to category n; an empty urnWord means the category has no link word.
constexpr std::array<Entry, 8> ENTRIES{{
    {"shop_jewel_btn", "jewel"},
    {"shop_key_btn", "key"},
    {"shop_sweet_btn", "sweet"},
    {"shop_gacha_btn", "gacha"},
    {"shop_power_btn", "power"},
    {"shop_cs_btn", ""},
    {"shop_friend_btn", "friend"},
    {"shop_bag_btn", "bag"},
}};

const Entry& entry(std::int64_t category)
{
    if (category < 1 || category > 8) {
        throw engine::ArgumentError("Unknown shop category: " + std::to_string(category));
    }
    return ENTRIES[static_cast<std::size_t>(category - 1)];
}

} // namespace

std::string_view shopButtonPart(std::int64_t category)
{
    return entry(category).buttonPart;
}

std::optional<std::string_view> shopUrnWord(std::int64_t category)
{
    const std::string_view word = entry(category).urnWord;
    return word.empty() ? std::nullopt : std::optional(word);
}

std::optional<ShopCategory> shopCategoryOfUrnWord(std::string_view word)
{
    for (std::size_t i = 0; i < ENTRIES.size(); ++i) {
        // Without the empty check, an empty word would match row 5 and give category 6.
        if (!word.empty() && ENTRIES[i].urnWord == word) {
            return static_cast<ShopCategory>(i + 1);
        }
    }
    return std::nullopt;
}

} // namespace vesk::data
