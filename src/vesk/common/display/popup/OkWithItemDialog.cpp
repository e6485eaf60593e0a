/*
 * Stacks an item's icon and a message in a centred column, hidden until the base class reveals it
 * at the end of the opening.
 */
#include "vesk/common/display/popup/OkWithItemDialog.hpp"

#include "vesk/model/ItemService.hpp"

#include "engine/ui/LayoutGroup.hpp"

namespace vesk::common {

// The icon file is worked out here, so the item itself is not kept.
OkWithItemDialog::OkWithItemDialog(ProjectPtr project, std::string message, const model::ItemInfo& item)
    : PopUpDialogBase(std::move(project)), message_(std::move(message)),
      iconFile_(model::ItemService::getIconFile(item))
{
    animeName = "popup_ok";
    initialAnimationEndFrame = 6;
    animatedClosing = true;
}

void OkWithItemDialog::initialize()
{
    PopUpDialogBase::initialize();
    engine::GroupLayout layout;
    layout.type = engine::GroupLayout::Type::Vertical;
    layout.paddingTop = 30;
    layout.gap = 20;
    layout.horizontalAlign = engine::HAlign::Center;
    layout.verticalAlign = engine::VAlign::Top;
    auto group = std::make_shared<engine::LayoutGroup>(layout);
    group->setSize(476, 334);
    group->setPosition(70, 352);
    // Without an image the message moves up to the top of the column.
    if (auto icon = makeImage(iconFile_)) {
        icon->setSize(128, 128);
        group->addChild(icon);
    }
    auto field = makeTextField(0, 0, 476, 100, message_, 24);
    // Lets the height follow the text instead of staying at 100.
    field->setAutoSize(engine::AutoSize::Vertical);
    group->addChild(field);
    setContent(group, true);
}

} // namespace vesk::common
