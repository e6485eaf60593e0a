#pragma once
// A question with yes and no buttons: the message, under an optional icon, shows once the opening
// has played, and the closing is animated.

#include "vesk/common/display/popup/PopUpDialogBase.hpp"

namespace vesk::common {

class YesNoDialog : public PopUpDialogBase {
public:
    YesNoDialog(ProjectPtr project, std::string message);

    [[nodiscard]] const std::shared_ptr<engine::DisplayObject>& messageGroup() const { return content; }

    // Set before the pop-up is shown: a picture above the message, with its height forced to
    // `iconHeight` when that is greater than 0.
    std::optional<std::string> iconFile;
    int iconHeight = 0;

protected:
    void initialize() override;

private:
    std::string message_;
};

} // namespace vesk::common
