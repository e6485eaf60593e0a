#pragma once
// One queued notice of a screen's pop-up queue: its message and, when `jumpTo` is a URN, the
// screen state that closing it leads to.

#include "vesk/screenparam/ScreenJumpParam.hpp"

#include <string>
#include <utility>

namespace vesk::adventure {

struct PopUpItem {
    explicit PopUpItem(std::string message, std::string jumpTo = "")
        : message(std::move(message)), jumpTo(std::move(jumpTo))
    {
    }

    // True when `jumpTo` begins with "urn:".
    [[nodiscard]] bool hasJump() const { return screenparam::ScreenJumpParam::isValidUrn(jumpTo); }

    std::string message;
    std::string jumpTo;
};

} // namespace vesk::adventure
