#pragma once
// A notice with one OK button: the message shows once the opening has played, and the closing
// is animated.

#include "vesk/common/display/popup/PopUpDialogBase.hpp"

namespace vesk::common {

class OkDialog : public PopUpDialogBase {
public:
    OkDialog(ProjectPtr project, std::string message);

    // Null once the closing has started.
    [[nodiscard]] const std::shared_ptr<engine::DisplayObject>& messageField() const { return content; }

protected:
    void initialize() override;

private:
    std::string message_;
};

} // namespace vesk::common
