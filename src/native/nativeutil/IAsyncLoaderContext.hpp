#pragma once
// The extension's asynchronous loader ("asyncLoader"): loads files and HTTP resources on worker
// threads and reports each completion as (id, error number) through the status queue.

#include "native/nativeutil/LoadContent.hpp"

#include <string>

namespace vesk::native {

class IAsyncLoaderContext {
public:
    static constexpr const char* kContextName = "asyncLoader";
    static constexpr int kBusy = -100;
    static constexpr int kNotStarted = -1;
    static constexpr int kInvalidType = -2;

    virtual ~IAsyncLoaderContext() = default;

    // 0 started, 1 already started, anything else a failure.
    [[nodiscard]] virtual int asyncLoaderInit(unsigned workerNum) = 0;
    // The load's id (0 or more, unique for the run), kBusy when every worker is busy, or another
    // negative number when the load cannot start.
    [[nodiscard]] virtual int asyncLoaderLoad(const std::string& path, int type,
                                              const LoadOptions& options) = 0;
    // Writes a completed load's result into record and releases it; 0, or -1 for an unknown id.
    virtual int asyncLoaderGetContent(int id, LoadContent& record) = 0;
    // Stops the workers; results not collected are dropped.
    virtual int asyncLoaderDestroy() = 0;
};

} // namespace vesk::native
