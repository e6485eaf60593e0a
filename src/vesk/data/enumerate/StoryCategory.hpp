#pragma once
// Story categories, carried by `category` of the story, scenario, home pop-up and still messages.

#include <cstdint>
#include <string_view>

namespace vesk::data {

enum class StoryCategory : std::int32_t { MAIN = 1, SPECIAL = 2, COSTUME = 3, CARD = 4 };

// "本編", "スペシャル", "衣装", "カード"; "(不明)" for any other value.
[[nodiscard]] std::string_view storyCategoryName(std::int64_t category);
// The deep-link word after "urn:adv:" ("cloths" for costumes); ArgumentError
// "Unknown story category: " followed by the value otherwise.
[[nodiscard]] std::string_view storyCategoryUrnWord(std::int64_t category);

} // namespace vesk::data
