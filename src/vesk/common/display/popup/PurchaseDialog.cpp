/*
 * Lays out the item's name, optional icon and price question in one vertical group, which the base
 * shows as its content after the opening. The constructor copies the item and initialize() reads
 * that copy, so later changes to the caller's item don't show. The words for currency and unit
 * come from priceWords().
 */
#include "vesk/common/display/popup/PurchaseDialog.hpp"

#include "vesk/model/ItemService.hpp"
#include "vesk/model/data/ItemInfo.hpp"

#include "engine/ui/LayoutGroup.hpp"

namespace vesk::common {

PurchaseDialog::PriceWords PurchaseDialog::priceWords(std::uint32_t priceType)
{
    switch (priceType) {
    case 1:
        return {"金額", "円"};
    case 2:
        return {"ジュエル", "個"};
    case 3:
        return {"ゴールド", "G"};
    default:
        return {"不明", "個"};
    }
}

PurchaseDialog::PurchaseDialog(ProjectPtr project, const data::CmddShopItem& item)
    : PopUpDialogBase(std::move(project)), item_(item)
{
    animeName = "popup_purchase";
    initialAnimationEndFrame = 6;
    animatedClosing = true;
}

void PurchaseDialog::initialize()
{
    PopUpDialogBase::initialize();
    const bool hasImage = item_.imgFileName && !item_.imgFileName->empty();
    engine::GroupLayout layout;
    layout.type = engine::GroupLayout::Type::Vertical;
    layout.horizontalAlign = engine::HAlign::Center;
    layout.paddingTop = 16;
    auto group = std::make_shared<engine::LayoutGroup>(layout);
    group->setWidth(496);
    // Without a picture name the group starts 80 lower, at 426 instead of 346. A name whose image
    // control comes back null still gives 346, with the icon left out.
    group->setPosition(58, hasImage ? 346 : 426);
    group->addChild(makeTextField(0, 0, 496, 40, item_.name.value_or(std::string()), 24));
    if (hasImage) {
        if (auto icon =
                makeImage(model::ItemService::getIconFile(*model::ItemInfo::fromCmddShopItem(item_)))) {
            group->addChild(icon);
        }
    }
    const auto words = priceWords(item_.priceType);
    group->addChild(makeTextField(0, 0, 496, 120,
                                  std::string("消費") + words.currency + "\u3000× " +
                                      std::to_string(item_.price) + words.unit +
                                      "\n\n購入します。よろしいですか？",
                                  24));
    setContent(group, false);
}

} // namespace vesk::common
