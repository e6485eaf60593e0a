#pragma once
// Redirects names inside sprite-animation projects that begin with a screen-area directory
// ("common/parts.ssce") to the prefix directory ("all/common/parts.ssce").

#include "vesk/common/display/IPathResolver.hpp"

#include <string>

namespace vesk::common {

class AllSspjDirPathResolver : public IPathResolver {
public:
    explicit AllSspjDirPathResolver(std::string prefix = "all/");
    [[nodiscard]] std::optional<std::string> resolvePath(const std::string& path) const override;
    [[nodiscard]] const std::string& prefix() const { return prefix_; }

private:
    std::string prefix_;
};

} // namespace vesk::common
