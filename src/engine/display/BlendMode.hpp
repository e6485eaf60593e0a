#pragma once
// How a display object's pixels combine with what lies below; Auto takes the parent's mode.

namespace vesk::engine {

enum class BlendMode { Auto, Normal, Add, Multiply };

} // namespace vesk::engine
