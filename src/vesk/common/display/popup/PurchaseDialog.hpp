#pragma once
// Asks to confirm buying a shop item: its name, its icon and its price in its currency, shown once
// the opening has played. The buy part gives RESULT_PURCHASE; the closing is animated.

#include "vesk/common/display/popup/PopUpDialogBase.hpp"

#include "vesk/data/Messages.hpp"

namespace vesk::common {

class PurchaseDialog : public PopUpDialogBase {
public:
    struct PriceWords {
        const char* currency;
        const char* unit;
    };
    // 1 yen, 2 jewels, 3 gold; any other type "不明" and "個".
    [[nodiscard]] static PriceWords priceWords(std::uint32_t priceType);

    PurchaseDialog(ProjectPtr project, const data::CmddShopItem& item);

    [[nodiscard]] const std::shared_ptr<engine::DisplayObject>& itemGroup() const { return content; }

protected:
    void initialize() override;

private:
    data::CmddShopItem item_;
};

} // namespace vesk::common
