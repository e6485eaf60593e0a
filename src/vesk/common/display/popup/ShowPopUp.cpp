/*
 * Ties a dialog's CLOSED event to its removal from the manager and to the caller's callback.
 */
#include "vesk/common/display/popup/ShowPopUp.hpp"

#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/common/display/popup/PopUpDialogBase.hpp"

#include "engine/ui/PopUpManager.hpp"

namespace vesk::common {

void showPopUp(engine::PopUpManager* manager, const std::shared_ptr<PopUpDialogBase>& dialog,
               std::function<void(int result)> closed)
{
    if (manager == nullptr) {
        closed(dialog->result);
        return;
    }
    // Shared with the listener, so that the listener can end its own registration after the
    // callback.
    auto handle = std::make_shared<engine::ListenerHandle>();
    *handle =
        dialog->addEventListener(SspjBasedControl::CLOSED, [handle, manager, raw = dialog.get(),
                                                            closed = std::move(closed)](engine::Event&) {
            const auto keep = handle;
            // Read before the removal, which may dispose the dialog behind `raw`.
            const int result = raw->result;
            if (manager->isPopUp(*raw)) {
                manager->removePopUp(*raw, true);
            }
            closed(result);
            keep->reset();
        });
    manager->addPopUp(dialog);
}

} // namespace vesk::common
