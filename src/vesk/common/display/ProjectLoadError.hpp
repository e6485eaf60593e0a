#pragma once
// The error of a failed batch of sprite-animation projects: ".sspjロード失敗: " and the failures
// joined with ", ".

#include "engine/app/Error.hpp"

#include <string>
#include <vector>

namespace vesk::common {

[[nodiscard]] inline engine::Error projectLoadError(const std::vector<std::string>& failures)
{
    std::string joined;
    for (const auto& failure : failures) {
        joined += (joined.empty() ? "" : ", ") + failure;
    }
    return engine::Error(".sspjロード失敗: " + joined);
}

} // namespace vesk::common
