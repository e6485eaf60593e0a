#pragma once
// The phases of a touch: a mouse without a pressed button hovers.

namespace vesk::engine {

enum class TouchPhase { Hover, Began, Moved, Stationary, Ended };

} // namespace vesk::engine
