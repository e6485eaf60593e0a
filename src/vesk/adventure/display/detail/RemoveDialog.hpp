#pragma once
// Takes a choice dialog off the screen, through the pop-up manager when it is a pop-up, and
// disposes it.

#include "engine/display/DisplayObject.hpp"
#include "engine/ui/PopUpManager.hpp"

namespace vesk::adventure::display::detail {

inline void removeDialog(engine::DisplayObject& dialog)
{
    auto* popUps = engine::PopUpManager::current();
    if (popUps != nullptr && popUps->isPopUp(dialog)) {
        popUps->removePopUp(dialog, true);
    } else {
        dialog.removeFromParent(true);
    }
    if (!dialog.disposed()) {
        dialog.dispose();
    }
}

} // namespace vesk::adventure::display::detail
