#pragma once
// A screen of the root navigator: it gets the shared screen arguments before it initialises.

#include "vesk/common/display/ScreenArgs.hpp"

#include <memory>

namespace vesk::common {

class IGameScreen {
public:
    virtual ~IGameScreen() = default;
    [[nodiscard]] virtual const std::shared_ptr<ScreenArgs>& screenArgs() const = 0;
    virtual void setScreenArgs(std::shared_ptr<ScreenArgs> args) = 0;
};

} // namespace vesk::common
