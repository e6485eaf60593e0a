#pragma once
// Rules of the home, banner, mail and profile messages: the banner strip and top advert, the
// pop-up texts, the profile edit checks and texts, and the mail tabs, views and links.

#include "vesk/data/Messages.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk::data {

// Banners of positions 1 to 6 that the map holds, in position order, at most 5.
[[nodiscard]] std::vector<std::pair<std::uint32_t, std::shared_ptr<CmddBanner>>>
bannerStrip(const RecMap<CmddBanner>& bannerMap);
// Position 6 when its picture, link and advert picture are all set.
[[nodiscard]] std::shared_ptr<CmddBanner> topAdvert(const RecMap<CmddBanner>& bannerMap);
// The banner of one position, or null.
[[nodiscard]] std::shared_ptr<CmddBanner> bannerAt(const RecMap<CmddBanner>& bannerMap,
                                                   std::uint32_t position);

// "{category}ストーリー\n「{storyName}」\nが解禁されました！\n".
[[nodiscard]] std::string storyUnlockedText(const CmddHomeStoryPopup& story);
// The friend-point pop-up, or nullopt when neither part applies.
[[nodiscard]] std::optional<std::string> friendPointPopupText(const CmdGetHomePopupsResp& popups);
[[nodiscard]] std::string levelUpText(std::string_view characterName, const CmddHomeCharLvPopup& levelUp);

enum class ProfileField { GivenName, Nickname, Message };
// At most 5, 8 and 20 UTF-16 units; an empty value is never sent.
[[nodiscard]] bool isValidProfileValue(ProfileField field, std::string_view value);
// The edit request: exactly the one field set, the others null.
[[nodiscard]] CmdEditProfile editProfileRequest(ProfileField field, std::string value);
// The failure text of an edit reply; nullopt on success.
[[nodiscard]] std::optional<std::string_view> editProfileReplyText(std::uint32_t status);

enum class MailTab { Notices = 1, Events = 2 };
// The tab a mail is listed in, or nullopt (not listed) for any other type.
[[nodiscard]] std::optional<MailTab> mailTab(const CmddMail& mail);
// viewType 1 opens title and body as text; any other value is a picture mail.
[[nodiscard]] bool isTextMail(const CmddMail& mail);
// A mail link whose second field is "home" stays in the home screen.
[[nodiscard]] bool linkStaysHome(std::string_view link);

} // namespace vesk::data
