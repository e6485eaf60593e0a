/*
 * Decides prices, refusals, reply texts and animation names for the shop and gacha screens. The
 * functions hold no state and do not change balances; the caller acts on the returned values.
 * Unknown gacha types and unreadable animation numbers give nullopt, whereas a purchase reply gets
 * a text in every case.
 */
#include "vesk/data/rules/ShopRules.hpp"

#include "vesk/data/detail/Text.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace vesk::data {
namespace {

template <class T>
std::int32_t highestRarity(const List<T>& list, std::int32_t count)
{
    std::int32_t highest = 0;
    if (!list) {
        return highest;
    }
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
    // The list's own size then caps it, so a count of 10 with 3 entries reads 3.
    const auto n = std::min<std::size_t>(list->size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        if ((*list)[i]) {
            highest = std::max(highest, (*list)[i]->rarity);
        }
    }
    return highest;
}

std::optional<std::uint32_t> animationNumber(const std::optional<std::string>& animation)
{
    if (!animation || animation->empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(animation->data(), animation->data() + animation->size(), value);
    // The whole string must be a number that fits 32 bits: "12a" stops early and is rejected, as
    // are a sign, a leading space and an overflow. Leading zeros are accepted, so "007" gives 7.
    if (error != std::errc{} || end != animation->data() + animation->size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::uint32_t> monthlyLimitYen(std::uint32_t ageStatus)
{
    switch (ageStatus) {
    case 1:
        return 5000;
    case 2:
        return 30000;
    default:
        return std::nullopt;
    }
}

std::optional<std::string_view> ageLimitRefusal(std::uint32_t ageStatus, std::uint32_t useYen,
                                                std::uint32_t price)
{
    const auto limit = monthlyLimitYen(ageStatus);
    // The sum is widened to 64 bits so it cannot wrap. Reaching the limit exactly is allowed: with
    // status 1, 4000 already used plus 1000 passes and plus 1001 is refused.
    if (limit && std::uint64_t{useYen} + price > *limit) {
        return "年齢制限の問題により、\nこれ以上購入できません。";
    }
    return std::nullopt;
}

BuyOutcome buyOutcome(const Message& reply, std::string_view goodName)
{
    // The two failures without a purchase reply share a text built from goodName, as there is no
    // itemName to read. They differ in the flags: a status mismatch reloads the status, any other
    // message raises an error.
    if (dynamic_cast<const CmdErrorStatusMismatch*>(&reply) != nullptr) {
        return {detail::fill("{0}\nの購入に失敗しました。", {goodName}), false, false, true, false};
    }
    const auto* resp = dynamic_cast<const CmdBuyShopItemResp*>(&reply);
    if (resp == nullptr) {
        return {detail::fill("{0}\nの購入に失敗しました。", {goodName}), false, false, false, true};
    }
    const std::string itemName = resp->itemName.value_or("");
    switch (resp->status) {
    case 0:
        return {detail::fill("{0}\nを購入しました。", {itemName}), true};
    case 1:
        return {"ジュエルが足りません。購入しますか？", false, true};
    case 2:
        // Status 2 covers two kinds of full slots, and only the item name tells them apart. A
        // missing name was replaced by an empty string, so it gets the friend slot text.
        return {itemName.find("クローゼット") != std::string::npos ? "クローゼット枠はすでに最大です。"
                                                                   : "フレンド枠はすでに最大です。"};
    case 3:
        return {detail::fill("{0}\nはこれ以上所持出来ません。", {itemName})};
    default:
        return {detail::fill("{0}\nの購入は失敗しました。", {itemName})};
    }
}

std::optional<GachaPrice> gachaPrice(std::int32_t type, std::int32_t count)
{
    // Both values are checked first, so below type 1 leaves only type 2, and a count other than 1
    // means 10.
    if ((type != 1 && type != 2) || (count != 1 && count != 10)) {
        return std::nullopt;
    }
    if (type == 1) {
        return GachaPrice{false, count == 1 ? 200u : 2000u};
    }
    return GachaPrice{true, count == 1 ? 5u : 45u};
}

std::optional<std::string_view> gachaRefusal(const GachaPrice& price, std::uint32_t friendPoints,
                                             std::uint32_t jewels)
{
    // Only the balance that the price is in gets compared; a balance equal to the price is enough.
    if (price.inJewels) {
        return jewels < price.amount ? std::optional<std::string_view>("ジュエルが足りません") : std::nullopt;
    }
    return friendPoints < price.amount ? std::optional<std::string_view>("フレンドptが足りません")
                                       : std::nullopt;
}

std::int32_t drawRarity(const List<CmddCardGacha>& cards, std::int32_t count)
{
    return highestRarity(cards, count);
}

std::int32_t drawRarity(const List<CmddCosGacha>& costumes, std::int32_t count)
{
    return highestRarity(costumes, count);
}

std::optional<std::string> gachaButtonAnimation(std::string_view kindName,
                                                const std::optional<std::string>& animation)
{
    const auto number = animationNumber(animation);
    // The number is printed again from its value, so leading zeros vanish: "007" adds 7 to the
    // kind's name here, but 007 in the advert's name.
    return number ? std::optional(std::string(kindName) + std::to_string(*number)) : std::nullopt;
}

std::optional<std::string> gachaAdvertAnimation(std::string_view kindName,
                                                const std::optional<std::string>& animation)
{
    const auto number = animationNumber(animation);
    if (!number) {
        return std::nullopt;
    }
    // A 32-bit number has at most 10 digits, so it fits with its terminator. The 3 is a minimum
    // width: 7 becomes 007 and 1234 stays whole.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03u", *number);
    return std::string(kindName) + digits;
}

std::optional<std::string> ownedCountText(std::uint32_t ownNum)
{
    if (ownNum == OWN_NUM_HIDDEN) {
        return std::nullopt;
    }
    return detail::fill("所持数 {0}個", {std::to_string(ownNum)});
}

CategoryButton categoryButton(const CmddShopCategory& category)
{
    const bool enabled = category.isOpen == 1;
    return {enabled, enabled && category.isSale == 1};
}

} // namespace vesk::data
