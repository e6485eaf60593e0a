#pragma once
// Rules of the present, sweets, mission and login-bonus messages: receive results, the sweets
// checks and sounds, the bingo sheet's cells and names, and the login-bonus stamp.

#include "vesk/data/Messages.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::data {

inline constexpr std::uint32_t PRESENT_BOX_SIZE = 300;
inline constexpr std::string_view EMPTY_BOX_TEXT = "現在受け取れるプレゼントはありません";

struct ReceiveOutcome {
    std::string text;
    // The presents that leave the list.
    std::vector<double> received;
    // The item of a single received present, for its icon.
    std::shared_ptr<CmddReceiveItem> shownItem;
    // Something failed: the list is loaded again; otherwise the box closes after several.
    bool reload = false;
};
// The result dialog of taking presents from the listed ones.
[[nodiscard]] ReceiveOutcome receiveOutcome(const List<CmddReceiveItem>& listed,
                                            const CmdGetReceiveBoxItemResp& reply);

// The sweets dialog does not open above 6 stars.
[[nodiscard]] std::optional<std::string_view> sweetsDialogRefusal(const CmdGetCurrentSweetsInfoResp& info);
// At 5 star pieces or more the dialog offers no sweets.
[[nodiscard]] std::optional<std::string_view> sweetsFullText(const CmdGetCurrentSweetsInfoResp& info);
// No sweets to give: the question whose yes jumps to SWEETS_SHOP_URN.
[[nodiscard]] std::optional<std::string_view> noSweetsText(const CmdGetGivableSweetsListResp& list);
inline constexpr std::string_view SWEETS_SHOP_URN = "urn:shop:sweet";
[[nodiscard]] std::string sweetsQuestion(std::string_view sweetName);
// "se_013" when a star was completed, else "se_014".
[[nodiscard]] std::string_view giveSweetsSound(const CmdGiveSweetsResp& reply);

enum class MissionCellState { Closed, Opening, Open };
struct MissionCell {
    MissionCellState state = MissionCellState::Closed;
    std::optional<std::string> name;
};
// The nine cells of a bingo sheet; the middle one (5) is no mission. Entries with a number
// outside 1 to 9, or 5, are malformed and fill no cell; an absent list leaves all closed.
[[nodiscard]] std::array<std::optional<MissionCell>, 9> missionCells(const List<CmddMissionStatus>& missions);
// "ビンゴALL" for the whole sheet (9), "ビンゴ" for a line.
[[nodiscard]] std::string_view bingoName(std::uint32_t bingoType);
// The announcements of the newly achieved bingos, in list order.
[[nodiscard]] std::vector<std::string> bingoAnnouncements(const List<CmddMissionBingoReward>& rewards);

struct LoginStamp {
    std::size_t dayIndex = 0;
    std::shared_ptr<CmddItem> item;
    std::string text;
};
// Today's stamp of a login-bonus card, or nullopt for a day outside the card or a card that
// breaks its rules (lists of unequal length, more than 9 items).
[[nodiscard]] std::optional<LoginStamp> loginBonusStamp(const CmddLoginBonus& bonus);
// The card's animation, "bonus" when empty.
[[nodiscard]] std::string_view loginBonusAnimation(const CmddLoginBonus& bonus);

} // namespace vesk::data
