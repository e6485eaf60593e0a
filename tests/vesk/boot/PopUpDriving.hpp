#pragma once
// Drives the pop-ups of the title and sign-up tests through their fake players: finds the top
// pop-up of a type, plays an opening, taps a part and reads an OK dialog's message.

#include "vesk/common/display/FakeControlPlayer.hpp"

#include "vesk/common/display/popup/OkDialog.hpp"

#include "engine/display/text/TextField.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <string>

namespace vesk::boot::testing {

inline common::testing::FakeControlPlayer& playerOf(const common::SspjBasedControl& control)
{
    return *dynamic_cast<common::testing::FakeControlPlayer*>(control.animePlayer());
}

// The top pop-up of that type, or null.
template <class T>
T* topPopUp(const engine::PopUpManager& manager)
{
    const auto& children = manager.root()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto* found = dynamic_cast<T*>(it->get())) {
            return found;
        }
    }
    return nullptr;
}

// Plays a pop-up's opening so its content shows.
inline void open(common::PopUpDialogBase& dialog)
{
    dialog.validate();
    playerOf(dialog).finish();
}

// Taps a part of a pop-up and plays its closing to the end.
inline void answer(common::PopUpDialogBase& dialog, const std::string& part)
{
    open(dialog);
    auto& player = playerOf(dialog);
    player.tap(part);
    player.finish();
}

// The message of the top OK dialog, "" when none.
inline std::string okMessage(const engine::PopUpManager& manager)
{
    auto* dialog = topPopUp<common::OkDialog>(manager);
    if (dialog == nullptr) {
        return {};
    }
    open(*dialog);
    const auto* field = dynamic_cast<engine::TextField*>(dialog->messageField().get());
    return field != nullptr ? field->text() : std::string();
}

} // namespace vesk::boot::testing
