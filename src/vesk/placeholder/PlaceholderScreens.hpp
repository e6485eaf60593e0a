#pragma once
// The placeholder of each navigator screen whose own code comes later.

#include "engine/ui/ScreenNavigator.hpp"

#include <string>

namespace vesk::placeholder {

// Makes a new placeholder of the screen id on each call; throws Error for an unknown id.
[[nodiscard]] engine::ScreenNavigator::ScreenFactory factoryOf(const std::string& id);

} // namespace vesk::placeholder
