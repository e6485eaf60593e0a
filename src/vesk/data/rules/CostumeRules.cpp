/*
 * Applies the display, sale and wearing rules of costumes, items and stills, and sorts still
 * chapters for the library. The refusal functions return a text to show, or nullopt to let the
 * action go on, so a set value means stop. The sale texts do not repeat the refusal check; a
 * caller asks saleRefusal separately. Only setInstanceId reports bad input by throwing.
 */
#include "vesk/data/rules/CostumeRules.hpp"

#include "vesk/data/detail/Text.hpp"
#include "vesk/data/rules/StoryRules.hpp"

#include "engine/app/ArgumentError.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vesk::data {

std::string counterText(std::uint64_t count, std::uint64_t limit)
{
    char text[48];
    // Three digits is a minimum: 7 of 100 gives "007/100", and 1234 prints in full. Two 20-digit
    // values, the slash and the terminator need 42 bytes, which fits the buffer.
    std::snprintf(text, sizeof text, "%03llu/%03llu", static_cast<unsigned long long>(count),
                  static_cast<unsigned long long>(limit));
    return text;
}

std::optional<std::string_view> saleRefusal(const CmddCostume& costume)
{
    // The lock is tested first, so a costume both locked and worn gets the favourite text.
    if (costume.isLocked) {
        return "お気に入り設定した衣装は\n売却することが出来ません。";
    }
    if (costume.isWorn) {
        return "着用中の衣装は売却できません。";
    }
    return std::nullopt;
}

std::string saleQuestion(const CmddCostume& costume)
{
    return detail::fill(
        "「{0}」\nを本当に売却しますか？\n\nストーリー付の衣装は\nストーリーも一緒に消えてしまいます。"
        "\n\n売却額\u3000\u3000\u3000\u3000\u3000\u3000{1}G",
        {costume.name.value_or(""), std::to_string(costume.sellingPrice)});
}

std::string saleDoneText(const CmddCostume& costume)
{
    return detail::fill("{0}\nを売却しました。", {costume.name.value_or("")});
}

void setInstanceId(CmdDisposeCostume& request, double instanceId)
{
    // The negated range test also rejects NaN, and it must precede the cast, because converting an
    // out-of-range double is undefined. The floor test rejects fractions such as 1.5. On a throw
    // the request is unchanged.
    if (!(instanceId >= 0 && instanceId <= 4294967295.0) || std::floor(instanceId) != instanceId) {
        throw engine::ArgumentError("Invalid costume instance id: " + std::to_string(instanceId));
    }
    request.instanceId = static_cast<std::uint32_t>(instanceId);
}

std::optional<std::string_view> costRefusal(std::uint64_t wornCost, std::uint32_t costMax)
{
    // A cost equal to the limit is allowed.
    if (wornCost > costMax) {
        return "コストオーバーしているため\n着せ替えることができません。";
    }
    return std::nullopt;
}

std::string_view itemUnit(const std::optional<std::string>& unit)
{
    return unit && !unit->empty() ? std::string_view(*unit) : "個";
}

bool canOpenStill(const CmddStillSelector& still)
{
    return still.dateGotten.has_value();
}

StillChapterEntries groupStillChapters(const List<CmddStillChapterSelector>& storyList)
{
    StillChapterEntries entries;
    if (!storyList) {
        return entries;
    }
    for (const auto& chapter : *storyList) {
        if (!chapter) {
            continue;
        }
        if (const auto character = epilogueCharacter(chapter->id)) {
            entries.hasEpilogues = true;
            // Once one epilogue is new the flag stays set, whatever follows.
            entries.epiloguesNew = entries.epiloguesNew || chapter->isNew;
            entries.epilogueCharacters.push_back(*character);
        } else {
            entries.chapters.push_back(chapter);
        }
    }
    // Characters end in ascending order, with duplicates kept. The chapter comparison may
    // dereference freely because nulls were skipped above, and chapters with equal ids keep their
    // incoming order.
    std::sort(entries.epilogueCharacters.begin(), entries.epilogueCharacters.end());
    std::stable_sort(entries.chapters.begin(), entries.chapters.end(),
                     [](const auto& a, const auto& b) { return a->id > b->id; });
    return entries;
}

} // namespace vesk::data
