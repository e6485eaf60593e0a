#pragma once
// The native file loader as the asset manager uses it: one load of a path with a native file type,
// completed once on the script thread.

#include "native/common/Bytes.hpp"

#include <functional>
#include <string>

namespace vesk::common {

struct RawLoadResult {
    // The loader refused the load or its queued retry failed (the I/O-error event).
    bool refused = false;
    // 0 on success.
    int errorNumber = 0;
    native::Bytes data;
    int width = 0;
    int height = 0;
    double scale = 1.0;
};

class IRawFileLoader {
public:
    using Completion = std::function<void(RawLoadResult&&)>;
    virtual ~IRawFileLoader() = default;
    virtual void load(const std::string& path, int type, Completion done) = 0;
};

} // namespace vesk::common
