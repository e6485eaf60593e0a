/*
 * Builds the message field and hands it to the base class, which hides it during the opening and
 * disposes of it on closing.
 */
#include "vesk/common/display/popup/OkDialog.hpp"

namespace vesk::common {

OkDialog::OkDialog(ProjectPtr project, std::string message)
    : PopUpDialogBase(std::move(project)), message_(std::move(message))
{
    animeName = "popup_ok";
    initialAnimationEndFrame = 6;
    animatedClosing = true;
}

void OkDialog::initialize()
{
    PopUpDialogBase::initialize();
    setContent(makeTextField(58, 346, 496, 300, message_, 24), true);
}

} // namespace vesk::common
