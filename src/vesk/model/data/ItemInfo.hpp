#pragma once
// An item shown to the player: id, icon name, texts, count, category and counter word.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vesk::data {
class CmddItem;
class CmddReceiveItem;
class CmddShopItem;
} // namespace vesk::data

namespace vesk::model {

class ItemInfo {
public:
    static constexpr const char* DEFAULT_UNIT = "個";
    static constexpr std::uint32_t CATEGORY_VALUE_PACK = 9;

    // An absent or empty unit becomes "個".
    ItemInfo(std::uint32_t itemId, std::string iconFileName, std::string name, std::string description,
             std::uint32_t count, std::uint32_t category,
             const std::optional<std::string>& unit = std::nullopt);
    virtual ~ItemInfo() = default;

    [[nodiscard]] static std::shared_ptr<ItemInfo> fromCmddItem(const data::CmddItem& c);
    [[nodiscard]] static std::shared_ptr<ItemInfo> fromCmddReceiveItem(const data::CmddReceiveItem& c);
    // Always count 1 and category 9 (value pack), whatever the shop record says.
    [[nodiscard]] static std::shared_ptr<ItemInfo> fromCmddShopItem(const data::CmddShopItem& c);

    // iconFileName + "_s".
    [[nodiscard]] std::string smallIconFileName() const { return iconFileName + "_s"; }

    std::uint32_t itemId;
    // Icon file name without folder or suffix.
    std::string iconFileName;
    std::string name;
    std::string description;
    std::uint32_t count;
    // ItemCategory.
    std::uint32_t category;
    std::string unit;
};

} // namespace vesk::model
