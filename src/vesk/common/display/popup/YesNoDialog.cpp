/*
 * Stacks the optional icon and the message in one vertical group and gives it to the base as
 * content that closing hides but doesn't dispose.
 */
#include "vesk/common/display/popup/YesNoDialog.hpp"

#include "engine/ui/LayoutGroup.hpp"

namespace vesk::common {

YesNoDialog::YesNoDialog(ProjectPtr project, std::string message)
    : PopUpDialogBase(std::move(project)), message_(std::move(message))
{
    animeName = "popup_yesno";
    initialAnimationEndFrame = 6;
    animatedClosing = true;
}

void YesNoDialog::initialize()
{
    PopUpDialogBase::initialize();
    engine::GroupLayout layout;
    layout.type = engine::GroupLayout::Type::Vertical;
    layout.horizontalAlign = engine::HAlign::Center;
    layout.paddingTop = 16;
    auto group = std::make_shared<engine::LayoutGroup>(layout);
    group->setSize(496, 340);
    group->setPosition(58, 346);
    if (iconFile) {
        if (auto icon = makeImage(*iconFile)) {
            if (iconHeight > 0) {
                icon->setHeight(static_cast<float>(iconHeight));
            }
            group->addChild(icon);
        }
    }
    // The text height follows iconFile, not the image made: a set file name gives 200 even when
    // makeImage returned null and no icon was added.
    group->addChild(makeTextField(0, 0, 496, iconFile ? 200 : 300, message_, 24));
    setContent(group, false);
}

} // namespace vesk::common
