#pragma once
// The result screens' fixed texts: a reward's pop-up message by its rarity and category, the
// unlocked story and reward notes, and the friend offer's question and answers.

#include "vesk/data/Messages.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::chainbattle {

class ResultTexts {
public:
    static constexpr const char* PRESENT =
        "「新たなクエストクリア報酬」\nをGETしました！\n\nアイテムはプレゼントBOXに入ります。";

    ResultTexts() = delete;

    // "" for a rarity outside 0 to 5.
    [[nodiscard]] static std::string_view rarityText(std::int32_t rarity);
    // A category outside 0 to 14 gives the texts of 0.
    [[nodiscard]] static std::string_view categoryText(std::uint32_t category);
    [[nodiscard]] static std::string_view unitText(std::uint32_t category);

    [[nodiscard]] static std::string rewardMessage(const data::CmddChainBattleReward& reward);
    // The category's name comes from the story service.
    [[nodiscard]] static std::string storyMessage(const data::CmddHomeStoryPopup& story);
    [[nodiscard]] static std::string offerQuestion(const std::string& assistName);
    // "エラーが発生しました" for a status outside 0 to 4.
    [[nodiscard]] static std::string_view offerAnswer(std::uint32_t status);
};

} // namespace vesk::chainbattle
