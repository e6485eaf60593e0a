#pragma once
// A notice with one OK button that shows an item's icon above its message once the opening has
// played; the closing is animated.

#include "vesk/common/display/popup/PopUpDialogBase.hpp"
#include "vesk/model/data/ItemInfo.hpp"

namespace vesk::common {

class OkWithItemDialog : public PopUpDialogBase {
public:
    OkWithItemDialog(ProjectPtr project, std::string message, const model::ItemInfo& item);

    // Null once the closing has started.
    [[nodiscard]] const std::shared_ptr<engine::DisplayObject>& itemGroup() const { return content; }

protected:
    void initialize() override;

private:
    std::string message_;
    std::string iconFile_;
};

} // namespace vesk::common
