/*
 * Builds the result pop-ups' texts from a reward, a story, a name or a reply status. Rarity,
 * category and unit names come from shared lookups and are joined by rewardMessage(), while the
 * friend offer's answers sit in a local table. Nothing here keeps state.
 */
#include "vesk/chainbattle/result/ResultTexts.hpp"

#include "vesk/data/enumerate/ItemCategory.hpp"
#include "vesk/data/enumerate/Rarity.hpp"
#include "vesk/model/StoryService.hpp"

#include <array>

namespace vesk::chainbattle {
namespace {

// The unit of category 0, which an unknown category shows too.
constexpr std::string_view UNKNOWN_UNIT = "エラー";
constexpr std::uint32_t CATEGORY_LAST = 14;

// The position in the table is the reply's status, so the order must not change: status 3 gives
// "申請中のユーザです".
constexpr std::array<std::string_view, 5> OFFER_ANSWERS = {
    "フレンド申請完了しました",
    "フレンド枠がいっぱいです。\nフレンド枠を購入しますか？\n必要ジュエル\u30001個",
    "相手のフレンド枠がいっぱいで申請できませんでした",
    "申請中のユーザです",
    "ブロック中のユーザです",
};
constexpr std::string_view OFFER_FAILED = "エラーが発生しました";

} // namespace

std::string_view ResultTexts::rarityText(std::int32_t rarity)
{
    return data::rarityShortName(rarity);
}

std::string_view ResultTexts::categoryText(std::uint32_t category)
{
    return data::itemCategoryName(category);
}

std::string_view ResultTexts::unitText(std::uint32_t category)
{
    // The check comes before the lookup, so both 0 and 15 give the unknown unit.
    return category >= 1 && category <= CATEGORY_LAST ? data::itemCategoryUnit(category) : UNKNOWN_UNIT;
}

std::string ResultTexts::rewardMessage(const data::CmddChainBattleReward& reward)
{
    const std::string kind =
        std::string(rarityText(reward.rarity)) + std::string(categoryText(reward.itemCategory));
    // A missing name leaves empty brackets in the message.
    const std::string name = reward.name.value_or("");
    const std::string count = std::to_string(reward.num) + std::string(unitText(reward.itemCategory));
    // A new item gets the "New!!" mark and its line break before the name; otherwise the break
    // follows the name. Three of a known "X" read as the kind, "「X」", a break, then "を3" and the
    // unit.
    if (reward.isNew) {
        return kind + " New!!\n「" + name + "」を" + count + "手に入れた！\n";
    }
    return kind + "「" + name + "」\nを" + count + "手に入れた！\n";
}

std::string ResultTexts::storyMessage(const data::CmddHomeStoryPopup& story)
{
    return model::StoryService::category2name(story.category) + "ストーリー\n「" +
           story.storyName.value_or("") + "」\nが解禁されました！";
}

std::string ResultTexts::offerQuestion(const std::string& assistName)
{
    return assistName + "さんにフレンド申請しますか？";
}

std::string_view ResultTexts::offerAnswer(std::uint32_t status)
{
    // The status is unsigned, so the upper bound alone keeps the index inside the table.
    return status < OFFER_ANSWERS.size() ? OFFER_ANSWERS[status] : OFFER_FAILED;
}

} // namespace vesk::chainbattle
