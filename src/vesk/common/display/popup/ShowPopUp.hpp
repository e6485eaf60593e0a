#pragma once
// Shows a dialog as a modal pop-up and calls back once with its result after it has closed; the
// dialog's registration and its removal go with it.

#include <functional>
#include <memory>

namespace vesk::engine {
class PopUpManager;
} // namespace vesk::engine

namespace vesk::common {

class PopUpDialogBase;

// Without a manager the dialog is not shown and the callback runs at once with its result.
void showPopUp(engine::PopUpManager* manager, const std::shared_ptr<PopUpDialogBase>& dialog,
               std::function<void(int result)> closed);

} // namespace vesk::common
