#pragma once
// Rules of the costume, item and still messages: the zero-padded counters, sale refusals and
// texts, the cost limit, the default unit, still access, the epilogue grouping of the still
// chapters and the checked instance id of a sale.

#include "vesk/data/Messages.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::data {

// "%03d/%03d" of a count and its limit, as the closet, item box, library and present box show.
[[nodiscard]] std::string counterText(std::uint64_t count, std::uint64_t limit);

// Why a costume cannot be sold (a favourite, or worn), else nullopt.
[[nodiscard]] std::optional<std::string_view> saleRefusal(const CmddCostume& costume);
[[nodiscard]] std::string saleQuestion(const CmddCostume& costume);
[[nodiscard]] std::string saleDoneText(const CmddCostume& costume);
// Sets the sold costume's id, an integer in 0..2^32-1; ArgumentError otherwise.
void setInstanceId(CmdDisposeCostume& request, double instanceId);

// The summed cost of everything worn may not exceed costMax.
[[nodiscard]] std::optional<std::string_view> costRefusal(std::uint64_t wornCost, std::uint32_t costMax);

// The counting word of an item: its unit, or "個" when empty or absent.
[[nodiscard]] std::string_view itemUnit(const std::optional<std::string>& unit);

// A still without dateGotten is not owned and cannot be opened.
[[nodiscard]] bool canOpenStill(const CmddStillSelector& still);

// The main chapters of the still library: every epilogue (1000 + character) folds into one entry
// shown first, new when any is new; the chapters follow in descending id order.
struct StillChapterEntries {
    bool hasEpilogues = false;
    bool epiloguesNew = false;
    std::vector<std::int32_t> epilogueCharacters;
    std::vector<std::shared_ptr<CmddStillChapterSelector>> chapters;
};
[[nodiscard]] StillChapterEntries groupStillChapters(const List<CmddStillChapterSelector>& storyList);

} // namespace vesk::data
