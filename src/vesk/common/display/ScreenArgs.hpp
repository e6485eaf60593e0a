#pragma once
// The one record every navigator screen gets: the root asset layer and the hand-over slot for the
// next screen. The slot holds a std::shared_ptr of the hand-over record (ScreenJumpParam,
// ADVScreenParam, StoryScreenParam, HexMapScreenParam, ...) or nothing.

#include "vesk/common/display/IAssets.hpp"

#include <any>
#include <memory>

namespace vesk::common {

struct ScreenArgs {
    std::shared_ptr<IAssets> assets;
    std::any nextScreenParameter;

    // The record in the slot when it is a T, else null.
    template <class T>
    [[nodiscard]] std::shared_ptr<T> parameterAs() const
    {
        const auto* value = std::any_cast<std::shared_ptr<T>>(&nextScreenParameter);
        return value != nullptr ? *value : nullptr;
    }
    void clearParameter() { nextScreenParameter.reset(); }
};

} // namespace vesk::common
