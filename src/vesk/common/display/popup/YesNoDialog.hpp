#pragma once
// A question with yes and no buttons: the message shows once the opening has played, and the
// closing is animated.

#include "vesk/common/display/popup/PopUpDialogBase.hpp"

namespace vesk::common {

class YesNoDialog : public PopUpDialogBase {
public:
    YesNoDialog(ProjectPtr project, std::string message);

    [[nodiscard]] const std::shared_ptr<engine::DisplayObject>& messageGroup() const { return content; }

protected:
    void initialize() override;

private:
    std::string message_;
};

} // namespace vesk::common
