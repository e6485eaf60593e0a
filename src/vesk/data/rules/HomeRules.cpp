/*
 * Selects banners and builds the texts, checks and requests used around the home screen. Both
 * banner selections go through bannerAt, which matches the map's text keys by number. A profile
 * edit is two separate steps, since editProfileRequest does not check the value:
 * isValidProfileValue has to be asked first. Optional message strings are treated as unset when
 * absent or empty where a banner must be complete.
 */
#include "vesk/data/rules/HomeRules.hpp"

#include "vesk/data/detail/Text.hpp"
#include "vesk/data/enumerate/StoryCategory.hpp"

#include <algorithm>
#include <charconv>

namespace vesk::data {
namespace {

constexpr std::size_t STRIP_SIZE = 5;
constexpr std::uint32_t TOP_ADVERT_POSITION = 6;

bool isSet(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

std::optional<std::uint32_t> decimalKey(std::string_view key)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    // from_chars stops at the first non-digit without an error, so the end must be compared too:
    // "6a" is refused, while "06" reads as 6. Signs, spaces, empty keys and values beyond 32 bits
    // are refused as well.
    if (error != std::errc{} || end != key.data() + key.size() || key.empty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::shared_ptr<CmddBanner> bannerAt(const RecMap<CmddBanner>& bannerMap, std::uint32_t position)
{
    if (!bannerMap) {
        return nullptr;
    }
    for (const auto& [key, banner] : *bannerMap) {
        // A key that is not a number gives nullopt, which never equals a position. A null banner
        // does not end the search, so a later key with the same number, such as "01" beside "1",
        // can still match.
        if (decimalKey(key) == position && banner) {
            return banner;
        }
    }
    return nullptr;
}

std::vector<std::pair<std::uint32_t, std::shared_ptr<CmddBanner>>>
bannerStrip(const RecMap<CmddBanner>& bannerMap)
{
    std::vector<std::pair<std::uint32_t, std::shared_ptr<CmddBanner>>> strip;
    // Six positions compete for five places, so position 6 enters just when an earlier one is
    // missing. With 1, 2, 4, 5 and 6 present all five are taken; with all six present, 6 is left
    // out.
    for (std::uint32_t position = 1; position <= 6 && strip.size() < STRIP_SIZE; ++position) {
        if (auto banner = bannerAt(bannerMap, position)) {
            strip.emplace_back(position, std::move(banner));
        }
    }
    return strip;
}

std::shared_ptr<CmddBanner> topAdvert(const RecMap<CmddBanner>& bannerMap)
{
    auto banner = bannerAt(bannerMap, TOP_ADVERT_POSITION);
    // A banner lacking one of the three strings is no advert, though bannerStrip may still list
    // it, as it does not look at them.
    if (banner && isSet(banner->imgFileName) && isSet(banner->link) && isSet(banner->linkImgFileName)) {
        return banner;
    }
    return nullptr;
}

std::string storyUnlockedText(const CmddHomeStoryPopup& story)
{
    return detail::fill("{0}ストーリー\n「{1}」\nが解禁されました！\n",
                        {storyCategoryName(story.category), story.storyName.value_or("")});
}

std::optional<std::string> friendPointPopupText(const CmdGetHomePopupsResp& popups)
{
    // The two parts are independent and may both appear; the first ends in a line break so that
    // the second starts on its own line. Assist points above 0 show the second part even when
    // numAssist is 0.
    std::string text;
    if (popups.friendPointByClear > 0) {
        text += detail::fill("クエストクリアで\n{0} フレンドptをGETしました！\n",
                             {std::to_string(popups.friendPointByClear)});
    }
    if (popups.numAssist > 0 || popups.friendPointByAssist > 0) {
        text += detail::fill("{0} 人アシストして\n{1} フレンドptをGETしました！",
                             {std::to_string(popups.numAssist), std::to_string(popups.friendPointByAssist)});
    }
    return text.empty() ? std::nullopt : std::optional(text);
}

std::string levelUpText(std::string_view characterName, const CmddHomeCharLvPopup& levelUp)
{
    return detail::fill(
        "レベルUPしました！\n\n{0}\n  LV{1}⇒LV{2}\n",
        {characterName, std::to_string(levelUp.previousLv), std::to_string(levelUp.currentLv)});
}

bool isValidProfileValue(ProfileField field, std::string_view value)
{
    const std::size_t most = field == ProfileField::GivenName ? 5 : field == ProfileField::Nickname ? 8 : 20;
    const std::size_t length = detail::utf16Length(value);
    return length >= 1 && length <= most;
}

CmdEditProfile editProfileRequest(ProfileField field, std::string value)
{
    CmdEditProfile request;
    // The value is moved into a single field, which leaves the rest of the request at its
    // defaults.
    switch (field) {
    case ProfileField::GivenName:
        request.name = std::move(value);
        break;
    case ProfileField::Nickname:
        request.nickname = std::move(value);
        break;
    case ProfileField::Message:
        request.message = std::move(value);
        break;
    }
    return request;
}

std::optional<std::string_view> editProfileReplyText(std::uint32_t status)
{
    if (status == 0) {
        return std::nullopt;
    }
    return status == 2 ? "変更に失敗しました。" : "エラーが発生した為、変更に失敗しました。";
}

std::optional<MailTab> mailTab(const CmddMail& mail)
{
    // The cast relies on the MailTab values being the same numbers as the mail types, so a new tab
    // needs both this test and its enumerator changed.
    if (mail.type == 1 || mail.type == 2) {
        return static_cast<MailTab>(mail.type);
    }
    return std::nullopt;
}

bool isTextMail(const CmddMail& mail)
{
    return mail.viewType == 1;
}

bool linkStaysHome(std::string_view link)
{
    const auto first = link.find(':');
    if (first == std::string_view::npos) {
        return false;
    }
    const auto rest = link.substr(first + 1);
    // Compares the whole second field. "a:home:b" and "a:home" both match, since a missing second
    // colon makes the field run to the end, but "a:homes" does not. A link without a colon was
    // refused above.
    return rest.substr(0, rest.find(':')) == "home";
}

} // namespace vesk::data
